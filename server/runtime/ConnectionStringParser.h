#pragma once

#include "server/runtime/RuntimeState.h"

#include <QString>

// The parts of a server (or job source) connection string and the
// "Current database information" block shown when a database cannot be
// reached. Pure: no state beyond the parts handed in.
class ConnectionStringParser
{
public:
    // Fills `parts` for the DBType word. False when the string has too few
    // ";"-separated parts for its type (the DBMS name is set all the same);
    // true for any other type, which sets nothing. A part counts for a key
    // when its trimmed, upper-cased text before the first "=" is that key.
    static bool ParseConnectionString(const QString &text, const QString &dbType, ParsedConnection &parts);

    // 1 "HOST=", 2 "SERVICE_NAME=", 3 "PORT=", 4 "PROTOCOL=" of an Oracle
    // connect descriptor, up to the next ")"; "" when the key or the ")" is
    // missing or for another number. The protocol (4) goes through
    // OracleProtocolName.
    static QString OracleDescriptorPart(const QString &descriptor, int part);
    // The text when it is exactly one of Oracle's protocol names, else "".
    static QString OracleProtocolName(const QString &text);

    // The information block for the DBType word; "" for another type. It
    // never holds the password.
    static QString DatabaseInfoText(const QString &dbType, const ParsedConnection &parts);
};
