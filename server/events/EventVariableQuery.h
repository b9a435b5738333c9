#pragma once

#include "platform/db/DbResultSet.h"

#include <QString>

// The event variable picker's two queries: the event's name, and the
// event's variables of placement "A" and the one asked for.
class EventVariableQuery
{
public:
    EventVariableQuery(QString connectionString, QString dbType);

    // The event's NAME; throws when the event or its name is missing.
    QString eventName(const QString &eventCode) const;
    // Columns KVS$EVENTS_CODE, NAME, DESCRIPTION, DATATYPE, MAX_LENGTH.
    DbResultSet variables(const QString &eventCode, const QString &placement) const;

private:
    QString m_connectionString;
    QString m_dbType;
};
