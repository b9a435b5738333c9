#include "server/config/DatabaseJobValidator.h"

#include "server/config/JobEditorState.h"
#include "server/config/MappingModel.h"
#include "server/config/SourceCatalog.h"

namespace {

bool hasRule(const QString &kind)
{
    return kind == QLatin1String("ORACLE") || kind == QLatin1String("SQL") || kind == QLatin1String("MYSQL");
}

// The type rule of steps 6 and 7 for the column chosen in that list.
std::optional<ValidationResult> typeRule(const JobEditorState &state, const QString &column, const QString &field)
{
    // A kept source's types were checked when it was tested and saved.
    if (state.sourceKept || !hasRule(state.SourceDBType))
        return std::nullopt;
    const QString type =
        SourceCatalog::typeOf(state.SourceColumns, column.trimmed(), Qt::CaseSensitive).value_or(QString());
    if (DatabaseJobValidator::typeAccepted(state.SourceDBType, type))
        return std::nullopt;
    return ValidationResult::failed(DatabaseJobValidator::typeMessage(state.SourceDBType, field));
}

std::optional<ValidationResult> identifier(const QString &name)
{
    if (SourceCatalog::isIdentifier(name))
        return std::nullopt;
    return ValidationResult::failed(SourceCatalog::identifierWarning(name));
}

} // namespace

bool DatabaseJobValidator::typeAccepted(const QString &kind, const QString &type)
{
    const QString upper = type.toUpper();
    if (kind == QLatin1String("ORACLE"))
        return upper.left(6) == QLatin1String("NUMBER");
    if (kind == QLatin1String("SQL"))
        return upper == QLatin1String("INT") || upper == QLatin1String("BIGINT") ||
               upper == QLatin1String("SMALLINT") || upper == QLatin1String("TINYINT");
    if (kind == QLatin1String("MYSQL")) {
        // The integer types only: "point" holds INT too but is no number.
        qsizetype end = 0;
        while (end < upper.size() && upper.at(end) != u'(' && upper.at(end) != u' ')
            ++end;
        static const QStringList integers = {QStringLiteral("TINYINT"), QStringLiteral("SMALLINT"),
                                             QStringLiteral("MEDIUMINT"), QStringLiteral("INT"),
                                             QStringLiteral("INTEGER"), QStringLiteral("BIGINT")};
        return integers.contains(upper.left(end));
    }
    return true;
}

QString DatabaseJobValidator::typeMessage(const QString &kind, const QString &field)
{
    const QString lead = QStringLiteral("The data type for ") + field + QStringLiteral(" field identifier has to be ");
    if (kind == QLatin1String("ORACLE"))
        return lead + QStringLiteral("'NUMBER'.");
    const QString list = kind == QLatin1String("SQL") ? QStringLiteral(" INT , BIGINT , SMALLINT , TINYINT.")
                                                      : QStringLiteral(" INT , BIGINT , SMALLINT , TINYINT , MEDIUMINT.");
    return lead + QStringLiteral("one of the following.\r\n") + list;
}

ValidationResult DatabaseJobValidator::Validate_Data(const JobEditorState &s) const
{
    if (auto failed = JobChecks::jobName(s))
        return *failed;
    if (auto failed = JobChecks::interval(s, QStringLiteral("txtDBPollInterval")))
        return *failed;
    // Without a tested source the job would be saved with no connection string.
    if (s.SourceConnectionString.isEmpty())
        return ValidationResult::failed(QStringLiteral("Invalid source database settings. Cannot proceed."));
    if (s.tableName.isEmpty())
        return ValidationResult::failed(QStringLiteral("Please select source table name."));
    if (s.statusColumn.isEmpty())
        return ValidationResult::failed(QStringLiteral("Please select 'Fetch control field' from source table."),
                                        QStringLiteral("cmbStatus"));
    if (auto failed = JobChecks::connection(s))
        return *failed;
    if (auto failed = typeRule(s, s.statusColumn, QStringLiteral("STATUS")))
        return *failed;
    if (!s.idColumn.isEmpty()) {
        if (auto failed = typeRule(s, s.idColumn, QStringLiteral("IDENTITY")))
            return *failed;
    }
    for (const JobSettings::MappingRow &row : s.mapping) {
        if (MappingModel::isMandatory(row.column) && row.source.trimmed().isEmpty())
            return ValidationResult::failed(
                QStringLiteral("Mapping the destination columns 'MESSAGE_TEXT' and 'MESSAGE_TO' is mandatory. "
                               "Please map them to relevant source columns."));
    }
    // The data fetching agent refuses a job whose names would not go into its statements.
    QStringList names = {s.tableName, s.statusColumn.trimmed()};
    if (!s.idColumn.trimmed().isEmpty())
        names << s.idColumn.trimmed();
    for (const JobSettings::MappingRow &row : s.mapping) {
        if (!row.source.trimmed().isEmpty())
            names << row.source.trimmed();
    }
    for (const QString &name : names) {
        if (auto failed = identifier(name))
            return *failed;
    }
    if (auto failed = JobChecks::uniqueName(s, m_nameInUse))
        return *failed;
    return ValidationResult::passed();
}
