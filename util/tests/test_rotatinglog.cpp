#include "util/RotatingLog.h"
#include "util/clsUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fill(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(QByteArray(size, 'x')), size);
}

// Files of the folder (recursively relative names) that match a pattern.
QStringList matching(const QString &folder, const QString &pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QStringList out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (re.match(name).hasMatch())
            out << name;
    }
    return out;
}

TEST(RotatingLogTest, NamesSizesAndRollover)
{
    struct Case {
        const char *label;
        QString logFile;     // relative to the temporary folder
        bool rotating;
        qint64 preSize;      // bytes already in the target; -1: no file
        QString target;      // the file the line must land in
        QString archiveDir;  // folder of the archive
        QString archive;     // pattern of the archive's name; empty: none
    };
    const Case cases[] = {
        {"live file, never the path itself", "Server.log", true, -1, "Server[01].log", "", ""},
        {"1023999 bytes is appended to", "Server.log", true, 1023999, "Server[01].log", "", ""},
        {"1024000 bytes rolls over", "Server.log", true, 1024000, "Server[01].log", "",
         "Server_[0-9]{12}\\.log"},
        {"rotation off grows", "Server.log", false, 2000000, "Server.log", "", ""},
        {"dot in a folder name only", "data.old/log", true, 1024000, "data.old/log[01]", "data.old",
         "log_[0-9]{12}"},
        {"split at the last dot of the name", "a.b.log", true, -1, "a.b[01].log", "", ""},
        {"no extension", "noext", true, -1, "noext[01]", "", ""},
    };
    const clsUtility util;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QDir dir(tmp.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("data.old")));
        const QString target = dir.filePath(c.target);
        if (c.preSize >= 0)
            fill(target, c.preSize);

        EXPECT_EQ(util.WriteLog(dir.filePath(c.logFile), QStringLiteral("line"), false, c.rotating), 0);

        const QByteArray content = readAll(target);
        const QString archiveFolder = dir.filePath(c.archiveDir);
        const QStringList archives = c.archive.isEmpty()
            ? matching(archiveFolder, QStringLiteral(".*_[0-9]{12}.*"))
            : matching(archiveFolder, c.archive);
        if (c.archive.isEmpty()) {
            EXPECT_TRUE(archives.isEmpty()) << archives.join(u' ').toStdString();
            EXPECT_EQ(content.size(), qMax<qint64>(c.preSize, 0) + 6);
        } else {
            ASSERT_EQ(archives.size(), 1);
            EXPECT_EQ(QFileInfo(QDir(archiveFolder).filePath(archives.first())).size(), c.preSize);
            EXPECT_EQ(content, QByteArray("line\r\n"));
        }
        EXPECT_TRUE(content.endsWith("line\r\n"));
        if (c.rotating) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.logFile)));
        }
    }
}

TEST(RotatingLogTest, SecondRolloverInTheSameMinuteKeepsBothArchives)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const RotatingLog log(dir.filePath(QStringLiteral("Server.log")));
    // Archives of this minute and the next exist already, so whichever minute
    // the rollover falls in, its first name is taken.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &when : {now, now.addSecs(60)}) {
        QFile f(log.archiveFileName(when));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier archive");
    }
    fill(log.targetFileName(), 1024000);
    ASSERT_TRUE(log.write(QStringLiteral("first after rollover")));

    const QStringList seconds = matching(tmp.path(), QStringLiteral("Server_[0-9]{12}_2\\.log"));
    ASSERT_EQ(seconds.size(), 1);
    EXPECT_EQ(QFileInfo(dir.filePath(seconds.first())).size(), 1024000);
    for (const QDateTime &when : {now, now.addSecs(60)})
        EXPECT_EQ(readAll(log.archiveFileName(when)), QByteArray("earlier archive"));
    EXPECT_EQ(readAll(log.targetFileName()), QByteArray("first after rollover\r\n"));
}

TEST(RotatingLogTest, PartNamesFollowTheLiveFileRule)
{
    struct Case {
        QString logFile;
        QString part1;
        QString part2;
    };
    const Case cases[] = {
        {"/p/QOVA.log", "/p/QOVA[01].log", "/p/QOVA[02].log"},
        {"/p/data.old/Server.LOG", "/p/data.old/Server[01].LOG", "/p/data.old/Server[02].LOG"},
        {"/p/data.old/log", "/p/data.old/log[01]", "/p/data.old/log[02]"},
        {"/p/a.b.log", "/p/a.b[01].log", "/p/a.b[02].log"},
        {"noext", "noext[01]", "noext[02]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logFile.toStdString());
        EXPECT_EQ(RotatingLog::partFileName(c.logFile, 1), c.part1);
        EXPECT_EQ(RotatingLog::partFileName(c.logFile, 2), c.part2);
        EXPECT_EQ(RotatingLog::liveFileName(c.logFile), c.part1);
        EXPECT_EQ(RotatingLog(c.logFile).targetFileName(), RotatingLog::partFileName(c.logFile, 1));
    }
}

TEST(RotatingLogTest, EmptyFileEmptiesAnExistingPartAndCreatesNone)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const RotatingLog log(dir.filePath(QStringLiteral("Server.log")));
    ASSERT_TRUE(log.write(QStringLiteral("before")));
    const QString live = RotatingLog::partFileName(log.logFile(), 1);
    const QString older = RotatingLog::partFileName(log.logFile(), 2);

    EXPECT_TRUE(RotatingLog::emptyFile(live));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_EQ(QFileInfo(live).size(), 0);
    EXPECT_TRUE(RotatingLog::emptyFile(older)); // nothing to empty
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(RotatingLog::emptyFile(dir.filePath(QStringLiteral("no/such/folder[01].log"))));

    // The writer goes on in the emptied file.
    ASSERT_TRUE(log.write(QStringLiteral("after")));
    EXPECT_EQ(readAll(live), QByteArray("after\r\n"));

    // A folder in the part's place cannot be emptied.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Folder[01].log")));
    EXPECT_FALSE(RotatingLog::emptyFile(dir.filePath(QStringLiteral("Folder[01].log"))));
    EXPECT_FALSE(RotatingLog::emptyFile(QString()));
}

TEST(RotatingLogTest, MissingFolderFailsQuietlyThenRecovers)
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("later"));
    const QString logFile = folder + QStringLiteral("/Server.log");
    const clsUtility util;

    static std::atomic<int> warnings;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &) {
            if (type == QtWarningMsg)
                ++warnings;
        });
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("lost"), true), -1);
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("lost"), true), -1);
    EXPECT_EQ(util.LogError(logFile, ErrorRecord{1, QStringLiteral("d"), 0, QStringLiteral("s")}), -1);
    EXPECT_EQ(warnings.load(), 1); // one warning per path, not per line

    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("kept")), 0);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("lost")), -1);
    EXPECT_EQ(warnings.load(), 2); // warned again after a success

    // A path that names no file fails every line but warns once too.
    int expected = warnings.load();
    for (const QString &noFile : {QString(), QDir(tmp.path()).path() + u'/'}) {
        SCOPED_TRACE(noFile.toStdString());
        for (const bool rotating : {true, false})
            EXPECT_EQ(util.WriteLog(noFile, QStringLiteral("lost"), true, rotating), -1);
        EXPECT_EQ(util.LogError(noFile, ErrorRecord{}), -1);
        EXPECT_EQ(warnings.load(), ++expected);
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    qInstallMessageHandler(previous);

    EXPECT_EQ(util.WriteLog(QString(), QStringLiteral("x")), -1);
}

TEST(RotatingLogTest, EightThreadsAcrossRolloversLoseAndTearNothing)
{
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 2500; // 20,000 lines of 256 bytes: about five rollovers
    QTemporaryDir tmp;
    const QString logFile = QDir(tmp.path()).filePath(QStringLiteral("QOVA.log"));

    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &logFile, &failures] {
            const clsUtility util; // one object per thread, as the components do
            for (int n = 0; n < LinesPerThread; ++n) {
                QString line = QStringLiteral("T%1 L%2 ").arg(t).arg(n, 5, 10, QLatin1Char('0'));
                line = line.leftJustified(254, u'.');
                if (util.WriteLog(logFile, line) != 0)
                    ++failures;
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);

    const QDir dir(tmp.path());
    const QStringList files = dir.entryList(QDir::Files);
    int archives = 0;
    QList<QList<bool>> seen(Threads, QList<bool>(LinesPerThread, false));
    const QRegularExpression form(QStringLiteral("\\AT([0-7]) L([0-9]{5}) \\.+\\z"));
    for (const QString &name : files) {
        if (name != QLatin1String("QOVA[01].log"))
            ++archives;
        const QByteArray data = readAll(dir.filePath(name));
        ASSERT_TRUE(data.isEmpty() || data.endsWith("\r\n")) << name.toStdString();
        for (const QByteArray &raw : data.split('\n')) {
            if (raw.isEmpty())
                continue;
            ASSERT_TRUE(raw.endsWith('\r'));
            const QString line = QString::fromUtf8(raw.chopped(1));
            const QRegularExpressionMatch m = form.match(line);
            ASSERT_TRUE(m.hasMatch() && line.size() == 254) << line.toStdString();
            bool &mark = seen[m.captured(1).toInt()][m.captured(2).toInt()];
            ASSERT_FALSE(mark) << "twice: " << line.left(10).toStdString();
            mark = true;
        }
    }
    EXPECT_GE(archives, 4);
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(seen[t].count(true), LinesPerThread);
}

} // namespace
