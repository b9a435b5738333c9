#include "common/ErrorRecord.h"
#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/SessionErrorLog.h"
#include "smpp/session/SessionLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

const QRegularExpression Stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));

class SessionLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("QOVA_HOME", dir.path().toUtf8());
        path = dir.filePath(QStringLiteral("smpp.log"));
        live = dir.filePath(QStringLiteral("smpp[01].log"));
        SessionLog::setPath(path);
        SessionLog::setEnabled(true);
        SessionLog::connectErrorSink();
    }
    void TearDown() override
    {
        setSessionErrorSink({});
        SessionLog::setEnabled(false);
        SessionLog::setPath(QString());
        qunsetenv("QOVA_HOME");
    }
    QTemporaryDir dir;
    QString path;
    QString live;
};

} // namespace

TEST_F(SessionLogTest, WriteLogStampsEveryNonBlankLine)
{
    EXPECT_EQ(CHelper::WriteLog(path, QStringLiteral("hello")), 0);
    CHelper::WriteLog(path, QString());
    CHelper::WriteLog(path, QStringLiteral("   "));
    const QStringList lines = linesOf(live);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(Stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" hello")));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("   "));

    // A folder that does not exist: dropped, not thrown.
    EXPECT_EQ(CHelper::WriteLog(dir.filePath(QStringLiteral("no/such/x.log")), QStringLiteral("x")), 0);
}

TEST_F(SessionLogTest, ErrorBlockThroughTheLibrarySink)
{
    const QDateTime before = QDateTime::currentDateTime();
    LogSessionError(QStringLiteral("Error occured. Sub: CTLV_LoadMessage()"),
                    ErrorRecord{5, QStringLiteral("Invalid procedure call or argument"), 0, {}});
    QStringList lines = linesOf(live);
    ASSERT_EQ(lines.size(), 9);
    for (QString &line : lines) {
        ASSERT_TRUE(Stamp.match(line).hasMatch()) << line.toStdString();
        line = line.mid(20);
    }
    EXPECT_EQ(lines[0], QString(50, u'*'));
    EXPECT_EQ(lines[1], QStringLiteral("ERROR"));
    EXPECT_EQ(lines[3], QStringLiteral("Error occured. Sub: CTLV_LoadMessage()"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Error Date/Time   : ") + before.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ")))
        << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Error Number      : 5"));
    EXPECT_EQ(lines[6], QStringLiteral("Error Description : Invalid procedure call or argument"));
    EXPECT_EQ(lines[7], QStringLiteral("Error DLLErrorNum : 0"));
    EXPECT_EQ(lines[8], QString(50, u'*'));
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("Error Source")));

    QFile::remove(live);
    LogSessionError(QString(), ErrorRecord{5, QString(), 0, {}});
    EXPECT_EQ(linesOf(live).size(), 8);

    QFile::remove(live);
    SessionLog::setEnabled(false);
    LogSessionError(QStringLiteral("x"), ErrorRecord{5, QString(), 0, {}});
    EXPECT_FALSE(QFile::exists(live));
    SessionLog::setEnabled(true);
    SessionLog::setPath(QStringLiteral("  "));
    LogSessionError(QStringLiteral("x"), ErrorRecord{5, QString(), 0, {}});
    EXPECT_FALSE(QFile::exists(live));
}

TEST_F(SessionLogTest, PathRules)
{
    const QDateTime when(QDate(2024, 1, 31), QTime(14, 30, 5));
    const QString folder = QDir(dir.path()).absolutePath();
    EXPECT_EQ(SessionLog::resolvedPath(QString(), when), folder + QStringLiteral("/20240131143005log.txt"));
    EXPECT_EQ(SessionLog::resolvedPath(QStringLiteral("  "), when), folder + QStringLiteral("/20240131143005log.txt"));
    EXPECT_EQ(SessionLog::resolvedPath(QStringLiteral("my.log"), when), folder + QStringLiteral("/my.log"));
    EXPECT_EQ(SessionLog::resolvedPath(QStringLiteral("/var/log/x.log"), when), QStringLiteral("/var/log/x.log"));
    EXPECT_EQ(SessionLog::resolvedPath(QStringLiteral("logs/x.log"), when), QStringLiteral("logs/x.log"));
}
