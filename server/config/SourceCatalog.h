#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;

// The catalogue queries of the job editor: the queue's own columns on the
// server database, the tables and a table's columns on the source database,
// each in the dialect of its database's kind word, and the texts the mapping
// page keeps of them.
class SourceCatalog
{
public:
    struct Column {
        QString name;
        QString type;
    };

    static QString poolColumnsQuery(const QString &serverDbType); // "" for another word
    static QString tablesQuery(const QString &sourceDbType);
    // The table goes in as it is: callers check it with isIdentifier first.
    static QString columnsQuery(const QString &sourceDbType, const QString &table);

    // The agent's rule for the names a job puts into its statements.
    static bool isIdentifier(const QString &name);
    static QString identifierWarning(const QString &name); // "Invalid identifier in job definition: " + name

    // SMS_MESSAGE_POOL's columns in the server's order; what was read before
    // a failure (none for another kind word).
    static QList<Column> poolColumns(const QString &serverConnectionString, const QString &serverDbType);
    // Sorted trimmed table names; throws ErrorException on a failure.
    static QStringList tables(DbConnection &source, const QString &sourceDbType);
    // Trimmed names and types in the database's order; throws on a failure,
    // nullopt for another kind word.
    static std::optional<QList<Column>> columns(DbConnection &source, const QString &sourceDbType,
                                                const QString &table);

    // "name,type" per column, then one empty entry.
    static QStringList sourceColumns(const QList<Column> &columns);
    // The "Source Column" choices: every name and "|", then "  |".
    static QString sourceListText(const QList<Column> &columns);
    static QString emptySourceList() { return QStringLiteral(" |"); }
    static QStringList choices(const QString &listText);

    // The type of the first entry whose name (before the first ",") equals
    // the name; the piece after it (up to the next ",").
    static std::optional<QString> typeOf(const QStringList &sourceColumns, const QString &name,
                                         Qt::CaseSensitivity sensitivity);
};
