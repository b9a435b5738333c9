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
    SourceDBType = settings.value(QStringLiteral("DB"), QStringLiteral("dbtype"));
    SourceConnectionString = settings.value(QStringLiteral("DB"), QStringLiteral("connectionstring"));
    tableName = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("tablename"));
    statusColumn = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("statuscolumn"));
    idColumn = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("id"));
    for (JobSettings::MappingRow &row : mapping)
        row.source = settings.value(QStringLiteral("MAPPING"), row.column).trimmed();
    sourceKept = true;
}

void JobEditorState::readSettings(int type, const QString &text)
{
    const JobSettings settings(text);
    interval = settings.value(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"));
    if (type == 1) {
        SourceDBType.clear();
        SourceConnectionString.clear();
        tableName = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("tablename"));
        statusColumn = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("statuscolumn"));
        idColumn = settings.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("id"));
        return;
    }
    unsent = settings.value(QStringLiteral("FOLDERS"), QStringLiteral("unsent"));
    sent = settings.value(QStringLiteral("FOLDERS"), QStringLiteral("sent"));
    error = settings.value(QStringLiteral("FOLDERS"), QStringLiteral("error"));
    const QString ext = settings.value(QStringLiteral("FOLDERS"), QStringLiteral("ext"));
    allFiles = ext == QLatin1String("*.*");
    extension = allFiles ? QString() : ext.mid(2);
    maxSent = settings.value(QStringLiteral("OTHERS"), QStringLiteral("maxsent"));
    maxError = settings.value(QStringLiteral("OTHERS"), QStringLiteral("maxerror"));
}
