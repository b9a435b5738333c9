#include "server/config/TextJobValidator.h"

#include "common/ErrorRecord.h"
#include "server/config/JobEditorState.h"
#include "server/runtime/Service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool exists(const QString &folder)
{
    return QFileInfo(folder).isDir();
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

ValidationResult TextJobValidator::ValidateTextJob(const JobEditorState &s) const
{
    if (auto failed = JobChecks::jobName(s))
        return *failed;
    if (auto failed = JobChecks::connection(s))
        return *failed;
    if (auto failed = JobChecks::interval(s, QStringLiteral("txtDBPollInterval")))
        return *failed;
    if (auto failed = ensureFolder(s.unsent, QStringLiteral("The specified folder for Unsent messages does not exist."),
                                   false))
        return *failed;
    if (auto failed =
            ensureFolder(s.sent, QStringLiteral("The specified folder for Sent messages does not exist."), true))
        return *failed;
    if (auto failed = ensureFolder(s.error, QStringLiteral("The specified folder for Errors does not exist."), true))
        return *failed;
    // The data fetching agent will not start a job that would move files into its own source.
    if (sameFolder(s.unsent, s.sent) || sameFolder(s.unsent, s.error))
        return ValidationResult::failed(QStringLiteral("The UNSENT folder must differ from the SENT and ERROR folders."),
                                        QStringLiteral("txtUnsentLocation"));
    if (!s.allFiles && s.extension.trimmed().isEmpty())
        return ValidationResult::failed(QStringLiteral("Please specify file extension."),
                                        QStringLiteral("txtExtension"));
    if (auto failed = JobChecks::uniqueName(s, m_lookups.nameInUse))
        return *failed;
    return ValidationResult::passed();
}

std::optional<ValidationResult> TextJobValidator::ensureFolder(const QString &folder, const QString &question,
                                                               bool writeTest) const
{
    if (exists(folder))
        return std::nullopt;
    if (!m_lookups.askYesNo(question + QStringLiteral("\r\nWould you like to create it?")))
        return ValidationResult::failed(QString());
    if (!m_lookups.createFolder(folder))
        return ValidationResult::failed(QStringLiteral("Could not create folder ") + folder);
    if (writeTest && !m_lookups.testFolderWrite(folder))
        return ValidationResult::failed(QStringLiteral("Could not write to the path ") + folder + u'.');
    return std::nullopt;
}

bool TextJobValidator::CreateNewFolder(const QString &folder)
{
    if (!folder.isEmpty() && QDir().mkdir(folder))
        return true;
    Service::LogErrorDetails(QStringLiteral("Error while creating folder ") + folder +
                                 QStringLiteral(". Sub: CreateNewFolder()"),
                             false, ErrorRecord{76, QStringLiteral("Path not found"), 0, QStringLiteral("CreateNewFolder")});
    return false;
}

bool TextJobValidator::TestFolderWrite(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("testwrite.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write("test line\r\n") == 11;
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return QFile::remove(path) && written;
}
