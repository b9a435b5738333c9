#include "server/config/JobEditorState.h"

QString JobEditorState::settingsText() const
{
    if (fetchType == Database)
        return JobSettings::databaseJobText(
            {SourceDBType, SourceConnectionString, tableName, statusColumn, idColumn, mapping, interval});
    const QString ext = allFiles ? QStringLiteral("*.*") : QStringLiteral("*.") + extension;
    return JobSettings::textJobText({unsent, sent, error, ext, maxSent, maxError, interval});
}

void JobEditorState::keepStoredSource(const QString &storedText)
{
    const JobSettings settings(storedText);
    const JobSettings::DatabaseJob stored = settings.databaseJob();
    SourceDBType = stored.dbType;
    SourceConnectionString = stored.connectionString;
    tableName = stored.tableName;
    statusColumn = stored.statusColumn;
    idColumn = stored.idColumn;
    for (JobSettings::MappingRow &row : mapping)
        row.source = settings.value(QStringLiteral("MAPPING"), row.column).trimmed();
    sourceKept = true;
}

void JobEditorState::readSettings(int type, const QString &text)
{
    const JobSettings settings(text);
    if (type == 1) {
        const JobSettings::DatabaseJob job = settings.databaseJob();
        interval = job.every;
        SourceDBType.clear();
        SourceConnectionString.clear();
        tableName = job.tableName;
        statusColumn = job.statusColumn;
        idColumn = job.idColumn;
        return;
    }
    const JobSettings::TextJob job = settings.textJob();
    interval = job.every;
    unsent = job.unsent;
    sent = job.sent;
    error = job.error;
    allFiles = job.ext == QLatin1String("*.*");
    extension = allFiles ? QString() : job.ext.mid(2);
    maxSent = job.maxSent;
    maxError = job.maxError;
}
