#pragma once

#include "testing/smsc/SmscPeer.h"

#include <QString>

#include <cstdio>

// What a worker benchmark needs from its surroundings: the server database
// (QOVA_TEST_DB, set by scripts/bench.sh) and the SMSC peer. The connection
// string, or empty once it printed why the run is skipped.
inline QString benchConnection(const char *benchCommand)
{
    const QString connection = qEnvironmentVariable("QOVA_TEST_DB");
    if (connection.isEmpty()) {
        std::printf("skipped: QOVA_TEST_DB names no database (scripts/bench.sh %s starts one)\n", benchCommand);
        return {};
    }
    if (!SmscPeer::available()) {
        std::printf("skipped: %s\n", qPrintable(SmscPeer::unavailableReason()));
        return {};
    }
    return connection;
}
