#pragma once

#include <QString>

// The server database settings of the first run, built from the ERP's
// installation, and the connection test.
class ServerSettings
{
public:
    // True when a connection opens with the string (15 s connect time-out)
    // and closes again. Logs and shows nothing.
    static bool TestConnection(const QString &connectionString);
    // Reads the ERP schema user and password from GATEWAY.INSTALLATION into
    // the shared state: 1 read, 0 not.
    static int GetErpUserSchema();
    // Builds and stores the server settings: 1 done, 0 not (its message
    // shown and its lines logged).
    static int CopyErpSettings();
};
