#pragma once

#include "common/CMessage.h"
#include "common/ErrorRecord.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class WorkerDatabase;

// Stores what a connection receives in SMS_MESSAGE_POOL_IN. A message of one
// part goes in at once; the parts of a long one wait in SMS_MESSAGE_PARTS_IN
// until every number 1..total is there, then one transaction writes the
// joined row (texts in part order) and marks the parts completed. A repeated
// part is ignored; after its message was completed only as a redelivery
// (the same number and text within the redelivery window), later it starts
// a new message. A message counts as stored once its transaction committed.
// Receive times come from the database's clock, so the window and the age
// limit are measured by it too: its current time is read when one is (the
// window's in the transaction of the part).
class ReceivedMessageStore
{
public:
    // Parts of a message still incomplete after this long are written out
    // joined, MSG_ALLRECVD 0, and completed parts are forgotten.
    static constexpr qint64 PartsAgeLimitSeconds = 24 * 3600;
    // An SMSC delivers again what was stored but not answered within
    // minutes; a completed part's number and text seen later are a new
    // message (a sender reusing its 8-bit reference).
    static constexpr qint64 RedeliveryWindowSeconds = 10 * 60;

    enum class Outcome {
        Stored,      // committed (a repeated part included)
        Failed,      // a statement or data error; lastError() tells it
        Unavailable, // the database is out; nothing was stored
        Cut,         // the connection went during the commit: outcome unknown
    };

    struct AgedMessage {
        QString from;
        qint32 reference = 0;
        qint32 total = 0;
        qint32 partsPresent = 0;
    };

    ReceivedMessageStore(WorkerDatabase &database, qint32 accountId, bool withMessageTo);

    Outcome store(const CMessage &message);
    // Stores the messages in order in one transaction: all of them or none.
    // Failed when one of them failed (nothing stays; storing them one at a
    // time tells which), Unavailable when the connection went before the
    // commit, Cut when it went during the commit.
    Outcome storeGroup(const QList<CMessage> &messages);

    // Writes out the parts older than the age limit and deletes completed
    // parts of that age. The messages written out are in *written.
    // Unavailable when the database is out.
    Outcome sweepAgedParts(QList<AgedMessage> *written = nullptr);

    ErrorRecord lastError() const { return m_lastError; }

    // Test seam: runs inside storeGroup()'s transaction after each of its
    // statements with the messages written so far, and with -1 once its
    // commit succeeded.
    void setGroupHook(std::function<void(qsizetype written)> hook) { m_groupHook = std::move(hook); }

private:
    static bool isSingle(const CMessage &message);
    QVariantList singleValues(const CMessage &message) const;
    Outcome storeSingle(const CMessage &message);
    Outcome storePart(const CMessage &message);
    std::optional<QDateTime> databaseNow();
    Outcome fail();
    Outcome commit();

    WorkerDatabase &m_database;
    qint32 m_accountId;
    bool m_withMessageTo;
    bool m_inGroup = false; // storeGroup() holds the transaction
    std::function<void(qsizetype)> m_groupHook;
    ErrorRecord m_lastError;
};
