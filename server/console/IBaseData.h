#pragma once

#include "platform/db/DbResultSet.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// The console's data access: each read runs one fixed statement and hands
// back a detached, read-only result set; no result set (nullopt) when the
// object's connection was never opened or is closed. A failing statement, or a
// database that cannot be reached, throws ErrorException
// to the caller, whose handler reports it in its own words. An id left out
// (an invalid QVariant) reads all rows; a record id that is not a whole
// number throws before any statement runs.
class IBaseData
{
public:
    virtual ~IBaseData() = default;

    virtual std::optional<DbResultSet> GetUserData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetAccountData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetServiceData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetSettingsData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetContactsInFolder(const QVariant &folderId) = 0;
    // Runs the caller's statement text as it stands; false on any error.
    virtual bool UpdateMessage(const QString &statement) = 0;
    virtual bool UpdateAccountStatus(qint32 id, qint16 state) = 0;
    virtual std::optional<DbResultSet> GetDeletedUserData() = 0;
    virtual std::optional<DbResultSet> GetDeletedAccountData() = 0;
    virtual std::optional<DbResultSet> GetDeletedServiceData() = 0;
    virtual std::optional<DbResultSet> GetDeletedRuleData() = 0;
    virtual std::optional<DbResultSet> GetUserGroups(const QVariant &userId) = 0;
    virtual std::optional<DbResultSet> GetGroupData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetGroupMembers(const QVariant &groupId) = 0;
    virtual std::optional<DbResultSet> GetRuleData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetFoldersData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetGroupsInFolder(const QVariant &folderId) = 0;
    virtual std::optional<DbResultSet> GetJobs(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetTemplateFolders(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetRemoteContactCategories(const QVariant &category = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetRemoteEvents(const QVariant &eventCode = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetRemoteEventTasks(const QVariant &eventCode) = 0;
    virtual std::optional<DbResultSet> GetRemoteTasks(const QVariant &taskCode = QVariant()) = 0;
};
