#include "common/LogFileNames.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The names the writers have always used, so logs already on disk are found.
TEST(LogFileNames, RecordLogsAreNamedByTheWritersRules)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previous = qgetenv("QOVA_HOME");
    qputenv("QOVA_HOME", home.path().toUtf8());

    using Name = std::function<QString(const QString &)>;
    const Name connection = [](const QString &n) { return LogFileNames::connectionLogPath(n); };
    const Name processor = [](const QString &n) { return LogFileNames::keywordProcessorLogPath(n, QStringLiteral("7")); };
    const Name job = [](const QString &n) { return LogFileNames::jobLogPath(n, QStringLiteral("12")); };
    struct Case {
        const char *label;
        Name name;
        QString recordName;
        QString fileName;
    };
    const Case cases[] = {
        {"connection", connection, QStringLiteral("SMPP Gateway"), QStringLiteral("SMPP Gateway.LOG")},
        {"connection ..", connection, QStringLiteral(".."), QStringLiteral("_.LOG")},
        {"connection ../x", connection, QStringLiteral("../x"), QStringLiteral(".._x.LOG")},
        {"connection a/b", connection, QStringLiteral("a/b"), QStringLiteral("a_b.LOG")},
        {"processor", processor, QStringLiteral("Remote Command"), QStringLiteral("Remote Command.log")},
        {"processor empty", processor, QString(), QStringLiteral("Service7.log")},
        {"processor a/b", processor, QStringLiteral("a/b"), QStringLiteral("a_b.log")},
        {"job", job, QStringLiteral("ERP Alerts"), QStringLiteral("ERP Alerts.log")},
        {"job .", job, QStringLiteral("."), QStringLiteral("job_12.log")},
        {"job ../x", job, QStringLiteral("../x"), QStringLiteral(".._x.log")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = c.name(c.recordName);
        EXPECT_EQ(path, home.path() + u'/' + c.fileName);
        EXPECT_EQ(QFileInfo(path).absolutePath(), home.path());
    }
    EXPECT_EQ(LogFileNames::importLogPath(), home.path() + QStringLiteral("/Import.log"));
    EXPECT_EQ(LogFileNames::exportLogPath(), home.path() + QStringLiteral("/Export.log"));

    if (previous.isEmpty())
        qunsetenv("QOVA_HOME");
    else
        qputenv("QOVA_HOME", previous);
}
