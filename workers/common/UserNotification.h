#pragma once

#include "common/MessageStates.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The user notification rows (SMS_USERMESSAGE, TYPE 1) by which a worker
// tells the user who queued a message what became of it.
class UserNotification
{
public:
    enum class Kind { Success, Delivered, Failure };

    static constexpr int Type = 1;
    static inline const QString From = QStringLiteral("SYSTEM@SMSKAVRI");

    // "type:NOTIFY_DELIVERED message:1234 date:07/03/2026 time:14:05:00"
    static QString text(Kind kind, const QString &messageId, const QDateTime &when);
    // The same at the current second.
    static QString text(Kind kind, const QString &messageId);

    // SMPP worker: 3 success, 4 delivered, 2 with the tries used up failure.
    static std::optional<Kind> smppKind(qint32 state, qint32 tries, qint32 noOfTry);
    // Modem worker: accepted success; not accepted failure once the tries
    // after this one reach NO_OF_TRY; a refused number none.
    static std::optional<Kind> modemKind(bool accepted, qint32 triesAfter, qint32 noOfTry);
};
