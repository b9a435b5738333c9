#include "platform/registry/RegistryFile.h"

#include "common/Windows1252.h"
#include "platform/registry/RegistryDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RegistryValue RegistryValue::fromString(const QString &text)
{
    RegistryValue value;
    value.type = String;
    value.text = text;
    return value;
}

RegistryValue RegistryValue::fromDWord(quint32 number)
{
    RegistryValue value;
    value.type = DWord;
    value.dword = number;
    return value;
}

RegistryValue RegistryValue::fromBinary(const QByteArray &bytes)
{
    RegistryValue value;
    value.type = Binary;
    value.bytes = bytes;
    return value;
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file is written as UTF-8, unlike the code-page text regedit writes, so
// that every text survives. A hand-edited file that is not valid UTF-8 is read
// as Windows-1252.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Windows1252::toUnicode(bytes);
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readDocument(const QString &path, RegistryDocument *doc, QString *error)
{
    // Plain open and read: a missing file is told apart from an unreadable
    // one by errno alone, with no separate existence check to race against.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno));
        return ReadResult::Failed;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int savedErrno = errno;
            ::close(fd);
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(path, systemError(savedErrno));
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    *doc = RegistryDocument::parse(decode(bytes));
    return ReadResult::Ok;
}

// An exclusive flock on a file beside the registry file, held across
// read-modify-write. flock locks belong to the open file description, so two
// threads of one process exclude each other as two processes do.
class WriteLock
{
public:
    explicit WriteLock(const QString &lockPath)
    {
        const QByteArray name = QFile::encodeName(lockPath);
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QStringLiteral("Cannot open the lock file %1: %2")
                          .arg(lockPath, systemError(errno));
            return;
        }
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            m_error = QStringLiteral("Cannot lock %1: %2").arg(lockPath, systemError(errno));
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~WriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Temporary file in the same folder, synced, then renamed over the target, so
// a reader opens either the old or the new file and never a torn one.
bool replaceFile(const QString &path, const QByteArray &data, QString *error)
{
    QByteArray tempName = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create a temporary file beside %1: %2")
                     .arg(path, systemError(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        *error = QStringLiteral("Cannot write %1: %2").arg(path, systemError(savedErrno));
        return false;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool update(const QString &path, QString *error,
            const std::function<bool(RegistryDocument &)> &change)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    WriteLock lock(path + QStringLiteral(".lock"));
    if (!lock.isLocked()) {
        *error = lock.errorString();
        return false;
    }
    RegistryDocument doc;
    // A file that exists but cannot be read is never replaced by a new one.
    if (readDocument(path, &doc, error) == ReadResult::Failed)
        return false;
    if (!change(doc))
        return true;
    return replaceFile(path, doc.toText().toUtf8(), error);
}

bool checkName(const QString &text, const char *what, QString *error)
{
    if (text.contains(u'\n') || text.contains(u'\r')) {
        *error = QStringLiteral("The %1 contains a line break").arg(QLatin1String(what));
        return false;
    }
    return true;
}

bool checkKey(const QString &key, QString *error)
{
    if (RegistryDocument::normalizedKey(key).isEmpty()) {
        *error = QStringLiteral("The key is empty");
        return false;
    }
    return checkName(key, "key", error);
}

RegistryDocument load(const QString &path)
{
    RegistryDocument doc;
    readDocument(path, &doc, nullptr);
    return doc;
}

} // namespace

QString RegistryFile::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("QOVA_REGISTRY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral("/etc/qova/registry.reg");
}

RegistryFile::RegistryFile(const QString &path)
    : m_path(path)
{
}

std::optional<RegistryValue> RegistryFile::value(const QString &key, const QString &name) const
{
    return load(m_path).value(key, name);
}

QStringList RegistryFile::valueNames(const QString &key) const
{
    return load(m_path).valueNames(key);
}

QStringList RegistryFile::subKeys(const QString &key) const
{
    return load(m_path).subKeys(key);
}

bool RegistryFile::keyExists(const QString &key) const
{
    return load(m_path).keyExists(key);
}

bool RegistryFile::setValue(const QString &key, const QString &name, const RegistryValue &value)
{
    m_error.clear();
    if (!checkKey(key, &m_error) || !checkName(name, "value name", &m_error))
        return false;
    return update(m_path, &m_error,
                  [&](RegistryDocument &doc) { return doc.setValue(key, name, value); });
}

bool RegistryFile::removeValue(const QString &key, const QString &name)
{
    m_error.clear();
    if (!checkKey(key, &m_error))
        return false;
    if (!QFileInfo(QFileInfo(m_path).absolutePath()).isDir())
        return true; // nothing to remove, and no folder to create for it
    return update(m_path, &m_error,
                  [&](RegistryDocument &doc) { return doc.removeValue(key, name); });
}

bool RegistryFile::removeKey(const QString &key)
{
    m_error.clear();
    if (!checkKey(key, &m_error))
        return false;
    if (!QFileInfo(QFileInfo(m_path).absolutePath()).isDir())
        return true; // nothing to remove, and no folder to create for it
    return update(m_path, &m_error, [&](RegistryDocument &doc) { return doc.removeKey(key); });
}
