#include "workers/common/UserNotification.h"

QString UserNotification::text(Kind kind, const QString &messageId, const QDateTime &when)
{
    QString head;
    switch (kind) {
    case Kind::Success:
        head = QStringLiteral("type:NOTIFY_SUCCESS message:");
        break;
    case Kind::Delivered:
        head = QStringLiteral("type:NOTIFY_DELIVERED message:");
        break;
    case Kind::Failure:
        head = QStringLiteral("type:NOTIFY_FAILURE message:");
        break;
    }
    return head + messageId + QStringLiteral(" date:") + when.date().toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral(" time:") + when.time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<UserNotification::Kind> UserNotification::smppKind(qint32 state, qint32 tries, qint32 noOfTry)
{
    if (state == MessageStates::Sent)
        return Kind::Success;
    if (state == MessageStates::Delivered)
        return Kind::Delivered;
    // The submission itself (state 1) is no failure, even at the last try.
    if (state == MessageStates::SendFailed && tries >= noOfTry)
        return Kind::Failure;
    return std::nullopt;
}

std::optional<UserNotification::Kind> UserNotification::modemKind(bool accepted, qint32 triesAfter, qint32 noOfTry)
{
    if (accepted)
        return Kind::Success;
    if (triesAfter >= noOfTry)
        return Kind::Failure;
    return std::nullopt;
}
