#pragma once

#include <QString>

#include <functional>

// The records of a new installation: a GSM and an SMPP connection granted to
// the SYSTEM user, the default data-fetching job over the ERP's alert
// messages, and one address-book folder per ERP contact category. Each step
// is reported as a bare line in the server log and through the progress
// callback (the splash window's label).
class DefaultRecords
{
public:
    using Progress = std::function<void(const QString &text)>;

    static constexpr auto DefaultSmscAddress = "127.0.0.1";

    explicit DefaultRecords(Progress progress = {}) : m_progress(std::move(progress)) {}

    // Each runs in one transaction, rolled back on failure; failures are
    // written as error blocks, never raised.
    void CreateDefaultConnections();
    void CreateDefaultJob();
    void CreateDefaultFolders();

private:
    void report(const QString &text);

    Progress m_progress;
};
