#include "datafetch/FileMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace FileMover {

bool moveInto(const QString &sourcePath, const QString &targetFolder, QString *error)
{
    const QString target = QDir(targetFolder).filePath(QFileInfo(sourcePath).fileName());
    const QByteArray from = QFile::encodeName(sourcePath);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    const int code = errno;
    if (code != EXDEV) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    QTemporaryFile temp(QDir(targetFolder).filePath(QStringLiteral(".qova-move-XXXXXX")));
    QFile source(sourcePath);
    if (!temp.open() || !source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = temp.isOpen() ? source.errorString() : temp.errorString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFile::NoError) {
            if (error)
                *error = source.errorString();
            return false;
        }
        if (temp.write(chunk) != chunk.size()) {
            if (error)
                *error = temp.errorString();
            return false;
        }
    }
    source.close();
    temp.close();
    temp.setPermissions(QFileInfo(sourcePath).permissions());
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), to.constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp.setAutoRemove(false);
    if (!QFile::remove(sourcePath)) {
        // The copy is in place; a source left behind would be queued again.
        if (error)
            *error = QStringLiteral("The file was copied but could not be removed from its folder.");
        return false;
    }
    return true;
}

} // namespace FileMover
