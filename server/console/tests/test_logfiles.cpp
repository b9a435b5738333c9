#include "server/console/LogFiles.h"

#include "common/ErrorRecord.h"
#include "server/runtime/RuntimeState.h"
#include "workers/common/ConnectionLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A program folder whose name has a dot, with the server log in it.
class LogFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_home = m_tmp.filePath(QStringLiteral("qova.d"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        qputenv("QOVA_HOME", m_home.toUtf8());
        RuntimeState::reset();
        RuntimeState::instance().ServerLogFile = m_home + QStringLiteral("/QOVA.log");
    }
    void TearDown() override
    {
        RuntimeState::reset();
        qunsetenv("QOVA_HOME");
    }
    QString file(const QString &name) const { return m_home + u'/' + name; }

    QTemporaryDir m_tmp;
    QString m_home;
};

} // namespace

TEST(LogFilesSize, SizeTextTable)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0.0 Bytes"},
        {1, "1.0 Bytes"},
        {1024, "1024.0 Bytes"},
        {1025, "1.0 KB"},
        {1280, "1.25 KB"},
        {1536, "1.5 KB"},
        {1048576, "1024.0 KB"},
        {1048577, "1.0 MB"},
        {1572864, "1.5 MB"},
        {5368709120LL, "5120.0 MB"}, // past 32 bits, no thousands separator
    };
    const QLocale c(QLocale::C);
    for (const auto &k : cases)
        EXPECT_EQ(LogFiles::sizeText(k.bytes, c), QString::fromLatin1(k.text)) << k.bytes;
    // The user's decimal separator, and still no grouping.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(LogFiles::sizeText(1536, german), QStringLiteral("1,5 KB"));
    EXPECT_EQ(LogFiles::sizeText(5368709120LL, german), QStringLiteral("5120,0 MB"));
}

TEST_F(LogFilesTest, BasePathsAreTheWritersNamesInsideTheProgramFolder)
{
    using Kind = LogFiles::Kind;
    const auto entry = [](const char *key, const char *name) {
        return std::optional<LogFiles::Entry>(LogFiles::Entry{QString::fromLatin1(key), QString::fromUtf8(name), {}});
    };
    const struct {
        const char *label;
        Kind kind;
        std::optional<LogFiles::Entry> entry;
        QString expected; // file name in the program folder; empty: no path
    } cases[] = {
        {"server", Kind::Server, std::nullopt, QStringLiteral("QOVA.log")},
        {"import", Kind::Import, std::nullopt, QStringLiteral("Import.log")},
        {"export", Kind::Export, std::nullopt, QStringLiteral("Export.log")},
        {"connection", Kind::Connections, entry("AC4", "gw.eu"), QStringLiteral("gw.eu.LOG")},
        {"connection ../x", Kind::Connections, entry("AC4", "../x"), QStringLiteral(".._x.LOG")},
        {"connection a/b", Kind::Connections, entry("AC4", "a/b"), QStringLiteral("a_b.LOG")},
        {"connection ..", Kind::Connections, entry("AC4", ".."), QStringLiteral("_.LOG")},
        {"processor", Kind::KeywordProcessors, entry("SV3", "Remote"), QStringLiteral("Remote.log")},
        {"processor ../x", Kind::KeywordProcessors, entry("SV3", "../x"), QStringLiteral(".._x.log")},
        {"processor without name", Kind::KeywordProcessors, entry("SV3", ""), QStringLiteral("Service3.log")},
        {"job a/b", Kind::Jobs, entry("JB12", "a/b"), QStringLiteral("a_b.log")},
        {"job ..", Kind::Jobs, entry("JB12", ".."), QStringLiteral("job_12.log")},
        {"connection, nothing selected", Kind::Connections, std::nullopt, QString()},
        {"job, nothing selected", Kind::Jobs, std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = LogFiles::basePath(c.kind, c.entry);
        EXPECT_EQ(path, c.expected.isEmpty() ? QString() : file(c.expected));
    }
    // The connection worker's own writer names the same file.
    for (const char *name : {"gw.eu", "../x", "a/b", ".."})
        EXPECT_EQ(LogFiles::basePath(Kind::Connections, entry("AC1", name)), ConnectionLog::path(QString::fromLatin1(name)));

    // A server log outside the program folder is not touched.
    RuntimeState::instance().ServerLogFile = m_tmp.filePath(QStringLiteral("QOVA.log"));
    EXPECT_EQ(LogFiles::basePath(Kind::Server), QString());
    RuntimeState::instance().ServerLogFile = m_home + QStringLiteral("/sub/../../QOVA.log");
    EXPECT_EQ(LogFiles::basePath(Kind::Server), QString());
}

TEST_F(LogFilesTest, PartsAreReadOlderFirstAndMissingPartsCountNothing)
{
    // A dotted folder and a dotted file name: the mark goes before ".LOG".
    const QString base = LogFiles::basePath(LogFiles::Kind::Connections, LogFiles::Entry{"AC1", "gw.eu", {}});
    EXPECT_EQ(LogFiles::partFiles(base), (QStringList{file("gw.eu[02].LOG"), file("gw.eu[01].LOG")}));

    EXPECT_EQ(LogFiles::size(base), 0);
    EXPECT_EQ(LogFiles::loadText(base), QString());

    writeFile(file("gw.eu[01].LOG"), "newer \xc3\xa4\r\n");
    EXPECT_EQ(LogFiles::loadText(base), QStringLiteral(u"newer \u00e4\r\n"));
    writeFile(file("gw.eu[02].LOG"), "older \xe4\r\n"); // not UTF-8: Windows-1252
    EXPECT_EQ(LogFiles::loadText(base), QStringLiteral(u"older \u00e4\r\nnewer \u00e4\r\n"));
    EXPECT_EQ(LogFiles::size(base), 9 + 10);

    // A folder in a part's place: no size, and a read error.
    ASSERT_TRUE(QFile::remove(file("gw.eu[02].LOG")));
    ASSERT_TRUE(QDir().mkdir(file("gw.eu[02].LOG")));
    EXPECT_EQ(LogFiles::size(base), 10);
    EXPECT_THROW(LogFiles::loadText(base), ErrorException);
}

TEST_F(LogFilesTest, ResetEmptiesExistingPartsOnlyAndNothingOutside)
{
    const QString base = LogFiles::basePath(LogFiles::Kind::Server);
    writeFile(file("QOVA[01].log"), "line\r\n");
    EXPECT_TRUE(LogFiles::reset(base));
    EXPECT_EQ(readFile(file("QOVA[01].log")), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(file("QOVA[02].log")));

    writeFile(file("QOVA[01].log"), "new\r\n");
    writeFile(file("QOVA[02].log"), "old\r\n");
    EXPECT_TRUE(LogFiles::reset(base));
    EXPECT_EQ(readFile(file("QOVA[01].log")) + readFile(file("QOVA[02].log")), QByteArray());
    EXPECT_EQ(LogFiles::sizeText(LogFiles::size(base)), QStringLiteral("0.0 Bytes"));

    // A part that cannot be emptied ends the reset with false.
    ASSERT_TRUE(QDir().mkdir(file("Import[02].log")));
    writeFile(file("Import[01].log"), "kept\r\n");
    EXPECT_FALSE(LogFiles::reset(LogFiles::basePath(LogFiles::Kind::Import)));

    // Outside the program folder nothing is read or emptied.
    const QString outside = m_tmp.filePath(QStringLiteral("other.log"));
    writeFile(m_tmp.filePath(QStringLiteral("other[01].log")), "outside\r\n");
    EXPECT_TRUE(LogFiles::partFiles(outside).isEmpty());
    LogFiles::reset(outside);
    EXPECT_EQ(readFile(m_tmp.filePath(QStringLiteral("other[01].log"))), QByteArray("outside\r\n"));
    EXPECT_EQ(LogFiles::loadText(outside), QString());
}
