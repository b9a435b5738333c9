#pragma once

#include "testing/MissingPart.h"
#include "testing/db/OwnDbServer.h"
#include "testing/db/TestDatabase.h"

#include <QString>

#include <functional>
#include <memory>

// A test database on a MariaDB server of the test's own, for the outages a
// long-lived client must ride out: the server restarting, and the server
// dropping a session left idle for its wait_timeout. Only the test's
// clients use that server, so changing its global settings touches no one
// else. Events are handled while the server's script runs.
class OutageServer
{
public:
    enum class Outage { Restart, IdleDrop };
    static const char *name(Outage outage);

    // The idle drop's wait_timeout, in seconds.
    static constexpr int IdleTimeoutSeconds = 3;

    OutageServer();
    ~OutageServer();

    // Starts the server and makes the database; false with errorString().
    bool start(TestDatabase::Contents contents = TestDatabase::Contents::ServerAndErp);
    QString errorString() const { return m_error; }
    TestDatabase &db() { return *m_db; }

    // Runs `open`, which opens the client's connections. For an idle drop
    // they are opened under the short wait_timeout, restored right after.
    void opening(Outage outage, const std::function<void()> &open);
    // The restart, or the wait until the server has dropped every session
    // of the system's account (bounded).
    bool bringAbout(Outage outage);

    bool restart();
    bool stop();
    // Starts the stopped server again.
    bool resume();
    // The sessions the system's account holds now.
    int sessions();

private:
    void reopenAdmin();

    std::unique_ptr<OwnDbServer> m_server;
    std::unique_ptr<TestDatabase> m_db;
    QString m_error;
};

// Starts `var` (an OutageServer) or skips the test; in CI a server that
// cannot start fails it.
#define QOVA_OUTAGE_SERVER(var)                                                       \
    OutageServer var;                                                                 \
    if (!var.start())                                                                 \
        QOVA_MISSING_PART("no MariaDB server of the test's own: " << var.errorString().toStdString())
