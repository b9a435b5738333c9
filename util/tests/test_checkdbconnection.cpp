#include "testing/MissingPart.h"
#include "util/clsUtility.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

TEST(CheckDBConnectionTest, OpensTheLiveDatabaseAndRefusesTheRest)
{
    const QString live = qEnvironmentVariable("QOVA_TEST_DB");
    if (live.isEmpty())
        QOVA_MISSING_PART("QOVA_TEST_DB is not set: no test database server");
    const QString password = QRegularExpression(QStringLiteral("PWD=([^;]*)"),
                                                QRegularExpression::CaseInsensitiveOption)
                                 .match(live).captured(1);
    QString wrongPassword = live;
    wrongPassword.replace(QRegularExpression(QStringLiteral("PWD=[^;]*"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("PWD=not-the-password"));
    QString closedPort = live;
    closedPort.replace(QRegularExpression(QStringLiteral("PORT=[0-9]*"), QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("PORT=1"));

    const clsUtility util;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const struct {
        const char *label;
        QString connectionString;
        bool opens;
    } cases[] = {
        {"live", live, true},
        {"again, the first connection was closed", live, true},
        {"empty", QString(), false},
        {"wrong password", wrongPassword, false},
        {"nothing listening", closedPort, false},
        {"Visual FoxPro", QStringLiteral("Provider=VFPOLEDB.1;Data Source=C:\\Data\\erp.dbc"), false},
        {"not a connection string", QStringLiteral("no pairs here"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(util.CheckDBConnection(c.connectionString), c.opens);
    }
    qInstallMessageHandler(previous);
    for (const QString &message : captured) {
        EXPECT_FALSE(!password.isEmpty() && message.contains(password)) << "a secret was logged";
        EXPECT_FALSE(message.contains(QStringLiteral("not-the-password"))) << "a secret was logged";
    }
}

} // namespace
