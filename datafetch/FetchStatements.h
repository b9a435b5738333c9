#pragma once

#include <QString>
#include <QStringList>

// The statement texts of a database-table job, per source dialect word
// ("SQL", "ORACLE", "MYSQL"; compared upper-cased). Names come from the job's
// settings and must pass isIdentifier() before any text is built.
class FetchStatements
{
public:
    // The 26 [MAPPING] keys the job reads, in the order of the column list.
    static const QStringList &mappingKeys();

    // Schema-qualified names allowed ("KVS$VALID_SMS", "dbo.OUTBOX").
    static bool isIdentifier(const QString &name);

    // The 26 mapped columns (in mappingKeys() order), then the id column, then
    // the status column; trimmed, empties dropped, duplicates kept, joined by ",".
    static QString columnList(const QStringList &mappedColumns, const QString &idColumn,
                              const QString &statusColumn);

    // At most batchSize waiting rows in the stable order of orderColumns,
    // after skipping as many as its one parameter says (the rows a pass left
    // waiting, so that they do not fill every batch). SQL Server's batch of 0
    // takes no parameter. With an unknown dialect word the fetch "statement"
    // is the bare list, which fails when it is run.
    static QString fetch(const QString &dialect, const QString &table, const QString &columnList,
                         const QString &statusColumn, const QString &batchSize, const QStringList &orderColumns);
    static QString count(const QString &dialect, const QString &table, const QString &statusColumn);
    static QString mark(const QString &dialect, const QString &table, const QString &statusColumn,
                        const QString &idColumn);
    static QString statusCheck(const QString &dialect, const QString &table, const QString &statusColumn);

    // Marks one waiting row by the values of its fetched columns, when there
    // is no id column: "c = ?" per column, "c IS NULL" where nullColumns[i]
    // is set; only the non-null columns take parameters, in order.
    // With back set, one taken row (status 1) of those values is set
    // waiting (0) again.
    static QString markByValues(const QString &dialect, const QString &table, const QString &statusColumn,
                                const QStringList &columns, const QList<bool> &nullColumns, bool back = false);
    // Sets one taken row waiting again by its id.
    static QString unmark(const QString &dialect, const QString &table, const QString &statusColumn,
                          const QString &idColumn);

    // MYSQL only (empty for the others): the data type of the status column,
    // bound as schema (Null for the current database), table and column.
    // MariaDB compares a text column with numbers without an error, so a text
    // status column is recognised by its type.
    static QString statusColumnType(const QString &dialect);
    static bool isNumericType(const QString &mySqlDataType);

    static QString jobState(); // "UPDATE SMS_JOBS SET STATE = ? WHERE ID = ?"
    // The queue row of an id, by the server's DBType word, as a locking read
    // so that it waits for a commit still in flight instead of missing its row.
    static QString queuedRow(const QString &serverDbType);
};
