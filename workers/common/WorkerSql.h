#pragma once

#include "platform/db/SqlText.h"

#include <QList>
#include <QString>
#include <QVariant>

// The statement texts of the connection workers in the three dialects. The
// SMPP and the modem worker share them; the modem forms leave out SMSC_ID and
// MESSAGE_TO. Every value is bound; only the batch size is written into the
// due select, as a number.
class WorkerSql
{
public:
    static SqlText selectDueMessages(int batchSize);
    // "... WHERE ID = ? AND <try guard>", the guard bound to the event's try:
    // an event of an older try never overwrites a newer one, nor an event of
    // the try a row failed in that row.
    static QString updatePoolStatus(bool withSmscId);
    // The SMPP form for `rows` rows (at least one) in one statement, for rows
    // that differ only in ID and SMSC id; MYSQL names the key to read by.
    // Its values come from updatePoolStatusesValues, given each row's values
    // in the single form's order.
    static SqlText updatePoolStatuses(int rows);
    static QVariantList updatePoolStatusesValues(const QList<QVariantList> &rows);
    static SqlText insertUserNotification();
    // The same insert with `rows` value tuples (at least one), all bound:
    // one statement for a group's notification rows.
    static SqlText insertUserNotifications(int rows);
    // A received message of one part (or a joined long one written by the
    // store), receive date and time from the database clock.
    static SqlText insertIncoming(bool withMessageTo);
    // The same insert with `rows` value tuples (at least one), all bound.
    static SqlText insertIncomings(bool withMessageTo, int rows);
    static QString updateAccountState();
    static QString selectAccount();

    // Staging of the parts of long received messages.
    static SqlText selectParts();      // the parts of one message, locked for the transaction
    static SqlText insertPart();       // one part, receive date and time from the database clock
    static QString markPartsCompleted();
    static QString deleteParts();      // every part of one message key
    // A joined message with the receive date ("yyyyMMdd") and time of its
    // first part, both bound.
    static SqlText insertJoined();
    static SqlText selectAgedParts();  // an account's parts received on or before a date
    static QString deletePart();       // one part by ID
    // The database clock's date and time as the receive date and time are
    // written: what received parts are measured by.
    static SqlText selectClock();
    static SqlText checkConnection();
    // The notification rows with one ID (0 or 1): whether a group committed.
    static QString countNotification();
};
