#pragma once

#include "platform/db/DbResultSet.h"

#include <QVariant>

#include <optional>

// The console's data access: each read runs one fixed statement and hands
// back a detached, read-only result set; no result set (nullopt) when the
// object's connection is not open. A failing statement throws ErrorException
// to the caller, whose handler reports it in its own words. An id left out
// (an invalid QVariant) reads all rows.
class IBaseData
{
public:
    virtual ~IBaseData() = default;

    virtual std::optional<DbResultSet> GetAccountData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetJobs(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetFoldersData(const QVariant &id = QVariant()) = 0;
    virtual std::optional<DbResultSet> GetRemoteTasks(const QVariant &taskCode = QVariant()) = 0;
};
