#pragma once

#include "platform/db/SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// The tables and indexes this system adds to the server database for its own
// use, beside those of the server's and the ERP's installation: the staging
// table for the parts of long received messages. A server database installed
// before them lacks them, and the workers' statements on them fail, so the
// start-up creates what is missing, in the database's dialect. Nothing else
// in the database is touched.
class SystemTables
{
public:
    static constexpr auto PartsTable = "SMS_MESSAGE_PARTS_IN";

    enum class Kind { Table, Index, Sequence, Trigger };

    struct Object {
        Kind kind;
        SqlText name;   // per dialect; empty where the dialect has none
        SqlText create; // the statement that creates it
    };

    // In the order they are created.
    static const QList<Object> &objects();

    // Creates on the open connection, in the dialect of `dbType`, every
    // object that is missing; returns what was created ("table X",
    // "index Y", ...), empty when nothing was. Throws ErrorException when a
    // look-up or a creation fails.
    static QStringList ensure(DbConnection &db, const QString &dbType);
};
