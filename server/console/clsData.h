#pragma once

#include "server/console/IBaseData.h"

#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariantList>

// IBaseData over one connection of its own, opened with the server
// connection string when the object is made and kept until it goes. Ids and
// codes are bound, never written into the statement. Only GetJobs depends on
// the dialect word.
class clsData : public IBaseData
{
public:
    clsData(const QString &connectionString, const QString &dbType);

    bool isOpen() const { return m_connection.isOpen(); }
    QString openError() const { return m_openError; }
    void close() { m_connection.close(); }

    std::optional<DbResultSet> GetAccountData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetJobs(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetFoldersData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetRemoteTasks(const QVariant &taskCode = QVariant()) override;

    // The GetJobs statement for the dialect word; empty for an unknown word.
    static QString jobsStatement(const QString &dbType, bool withId);

private:
    std::optional<DbResultSet> GetRecordset(const QString &sql, const QVariantList &parameters = {});

    DbConnection m_connection;
    QString m_dbType;
    QString m_openError;
};
