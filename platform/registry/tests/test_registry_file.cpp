#include "platform/registry/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

const QString Key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS");

mode_t fileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

TEST(RegistryFileWrite, CreatesFolderAndWritesMode0600)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etc/qova/registry.reg"));
    RegistryFile registry(path);
    ASSERT_TRUE(registry.setValue(Key, QStringLiteral("A"), RegistryValue::fromDWord(1)))
        << registry.errorString().toStdString();
    EXPECT_EQ(fileMode(path), mode_t(0600));

    // A file someone opened up is closed again by the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(registry.setValue(Key, QStringLiteral("A"), RegistryValue::fromDWord(2)));
    EXPECT_EQ(fileMode(path), mode_t(0600));

    // No temporary files are left behind; only the file and its lock file.
    const QStringList entries = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("registry.reg"),
                                    QStringLiteral("registry.reg.lock")}));
}

TEST(RegistryFileWrite, UnwritablePlaceReportsFailure)
{
    QTemporaryDir dir;
    // Tests may run as root, so the unwritable place is a folder whose parent
    // is a regular file rather than a folder without permissions.
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QStringList paths = {blocker + QStringLiteral("/registry.reg"),
                               blocker + QStringLiteral("/sub/registry.reg")};
    for (const QString &path : paths) {
        RegistryFile registry(path);
        EXPECT_FALSE(registry.setValue(Key, QStringLiteral("A"), RegistryValue::fromDWord(1)));
        EXPECT_FALSE(registry.errorString().isEmpty()) << path.toStdString();
        EXPECT_FALSE(registry.value(Key, QStringLiteral("A")));
    }
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x"));
}

TEST(RegistryFileWrite, UnreadableExistingFileIsNotReplaced)
{
    QTemporaryDir dir;
    // A folder standing where the file should be cannot be read as a file.
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    ASSERT_TRUE(QDir().mkpath(path));
    RegistryFile registry(path);
    EXPECT_FALSE(registry.setValue(Key, QStringLiteral("A"), RegistryValue::fromDWord(1)));
    EXPECT_FALSE(registry.errorString().isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(RegistryFileConcurrency, ReadersSeeOldOrNewValueWhileWriterReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    // Long values, so that a torn file would show as a short or mixed one.
    const QString oldText = QString(20000, u'o');
    const QString newText = QString(30000, u'n');
    ASSERT_TRUE(RegistryFile(path).setValue(Key, QStringLiteral("Text"),
                                            RegistryValue::fromString(oldText)));
    ASSERT_TRUE(RegistryFile(path).setValue(Key, QStringLiteral("Count"),
                                            RegistryValue::fromDWord(0)));

    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            RegistryFile reader(path);
            while (!done.load()) {
                const auto text = reader.value(Key, QStringLiteral("Text"));
                const auto count = reader.value(Key, QStringLiteral("Count"));
                ++reads;
                if (!text || !count || (text->text != oldText && text->text != newText))
                    ++badReads;
            }
        });
    }
    // The readers are at work before the first replacement, and the writer
    // goes on until some reads fell between its replacements.
    while (reads.load() < 4)
        std::this_thread::yield();
    RegistryFile writer(path);
    bool allWritten = true;
    const int readsBefore = reads.load();
    int n = 0;
    while (n < 60 || (reads.load() - readsBefore < 20 && n < 6000)) {
        ++n;
        allWritten &= writer.setValue(Key, QStringLiteral("Text"),
                                      RegistryValue::fromString(n % 2 ? newText : oldText));
        allWritten &= writer.setValue(Key, QStringLiteral("Count"), RegistryValue::fromDWord(n));
    }
    const int readsWhileWriting = reads.load() - readsBefore;
    // Let the readers get at least a few reads in before stopping them.
    while (reads.load() < 20)
        std::this_thread::yield();
    done = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_TRUE(allWritten) << writer.errorString().toStdString();
    EXPECT_EQ(badReads.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_GE(readsWhileWriting, 20);
    EXPECT_EQ(writer.value(Key, QStringLiteral("Count"))->dword, quint32(n));
}

TEST(RegistryFileConcurrency, ConcurrentWritersLoseNoUpdate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    constexpr int PerThread = 40;
    const QStringList prefixes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (const QString &prefix : prefixes) {
        writers.emplace_back([&, prefix] {
            RegistryFile writer(path);
            for (int n = 0; n < PerThread; ++n) {
                if (!writer.setValue(Key, prefix + QString::number(n),
                                     RegistryValue::fromDWord(quint32(n))))
                    ++failures;
            }
        });
    }
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    RegistryFile registry(path);
    EXPECT_EQ(registry.valueNames(Key).size(), prefixes.size() * PerThread);
    for (const QString &prefix : prefixes) {
        for (int n = 0; n < PerThread; ++n) {
            const auto value = registry.value(Key, prefix + QString::number(n));
            ASSERT_TRUE(value) << (prefix + QString::number(n)).toStdString();
            EXPECT_EQ(value->dword, quint32(n));
        }
    }
}

} // namespace
