#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// One connection to the ERP objects through the server connection string,
// its statements in the DBType word's dialect. Every failure throws
// ErrorException with the driver's text, so the caller writes one block.
class ErpSession
{
public:
    ErpSession(const QString &connectionString, const QString &dbType);

    DbResultSet query(const SqlText &statement, const QVariantList &values = {});
    // A statement as written (the lookup queries of the event variables).
    DbResultSet queryText(const QString &sql);
    void execute(const SqlText &statement, const QVariantList &values = {});
    // Inserts a row and hands back the CODE the database gave it.
    qint32 insert(const QString &table, const QStringList &columns, const QVariantList &values);
    void call(const QString &procedure, const QVariantList &arguments);

    void begin();
    void commit();
    void rollback();

    // A code property or key as a 32-bit whole number; 13 "Type mismatch" otherwise.
    static qint32 code(const QString &text);

private:
    QString text(const SqlText &statement) const;

    QString m_dbType;
    DbConnection m_connection;
};
