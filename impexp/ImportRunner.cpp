#include "impexp/ImportRunner.h"

#include "impexp/ContactRepository.h"
#include "impexp/ImportRowBuilder.h"
#include "util/clsUtility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace impexp {

namespace {

const QString Rule = QString(50, u'=');

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool isGroup(ImportToType target)
{
    return target == SharedGroup || target == LocalGroup;
}

bool isLocal(ImportToType target)
{
    return target == LocalFolder || target == LocalGroup;
}

} // namespace

QString ImportOutcome::message() const
{
    switch (end) {
    case NoRecords:
        return QStringLiteral("Source file does not contain any record to import.");
    case InvalidFormat:
        return QStringLiteral("Data format is invalid,Please check your data.");
    case GroupUnreadable:
        return QStringLiteral("The selected group could not be read. Nothing was imported.");
    case Completed:
        break;
    }
    return errors ? QStringLiteral("Contacts import has completed with errors.\r\nPlease view Import Log for deatils.")
                  : QStringLiteral("Contacts import completed successfully.\r\nPlease view Import Log for details.");
}

QString ImportRunner::badFileFor(const QString &sourceFile)
{
    const QFileInfo info(sourceFile);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".bad"));
}

ImportOutcome ImportRunner::run(DbConnection &connection, const ImportJob &job, ColumnMappingRows &mapping,
                                const Progress &progress)
{
    ImportOutcome outcome;
    if (job.rows.isEmpty()) {
        outcome.end = ImportOutcome::NoRecords;
        return outcome;
    }
    if (!ColumnMapping::hasField(mapping))
        ColumnMapping::SetDefaultMapping(mapping);
    if (job.rows.first().fields.size() < 2) {
        outcome.end = ImportOutcome::InvalidFormat;
        return outcome;
    }

    ContactRepository contacts(connection);
    const qint32 targetId = job.targetId.trimmed().toInt();
    ImportRowSettings settings{job.prefix, job.onlyIfNotPresent, isLocal(job.target) ? job.userId : 0, targetId};
    std::optional<qint32> groupId;
    if (isGroup(job.target)) {
        // Without its folder the contacts would land in the root, members of
        // a group that may not exist: stop before anything is written.
        const std::optional<qint32> folder = contacts.groupFolder(targetId);
        if (!folder) {
            outcome.end = ImportOutcome::GroupUnreadable;
            outcome.error = ErrorRecord{-2147217900, contacts.lastError(), 0, QStringLiteral("QOVAImpExp")};
            return outcome;
        }
        settings.folderId = *folder;
        groupId = targetId;
    }

    outcome.total = qint32(job.rows.size());
    if (progress)
        progress(0, outcome.total);
    const clsUtility utility;
    const auto log = [&](const QString &line) { utility.WriteLog(job.logFile, line, false, true); };
    log(QStringLiteral("QOVAImpExp: Contacts import started at ") + now());
    log(Rule);
    // A failed prepare fails every row with its reason, as the database would.
    if (!contacts.prepare())
        outcome.errors = true;

    for (qint32 n = 1; n <= outcome.total; ++n) {
        const PreviewRow &source = job.rows.at(n - 1);
        const ImportRow row = ImportRowBuilder::build(
            [&](const QString &field) { return PreviewBuilder::GetColumnValue(source, mapping, field); }, settings, n);
        if (!row.accepted()) {
            log(row.rejection);
            ++outcome.failed;
            outcome.errors = true;
        } else if (contacts.store(row.values, groupId)) {
            ++outcome.imported;
        } else {
            ++outcome.failed;
            outcome.errors = true;
            log(QStringLiteral("QOVAImpExp: Mobile No: ") + row.mobile + QStringLiteral(", ") + contacts.lastError());
            utility.WriteLog(job.badFile, row.firstName + job.delimiter + row.mobile, false, true);
        }
        if (progress)
            progress(n, outcome.total);
    }

    log(QStringLiteral("QOVAImpExp: Total no of records : ") + QString::number(outcome.total));
    log(QStringLiteral("QOVAImpExp: Successfully imported : ") + QString::number(outcome.imported));
    log(QStringLiteral("QOVAImpExp: Failed : ") + QString::number(outcome.failed));
    log(QStringLiteral("QOVAImpExp: Skipped : 0"));
    log(QString());
    log(Rule);
    log(QStringLiteral("QOVAImpExp: Contacts import completed at ") + now());
    log(QString());
    return outcome;
}

} // namespace impexp
