#include "workers/common/UserNotification.h"

#include "common/LocalClock.h"

namespace {

QString notificationText(UserNotification::Kind kind, const QString &messageId, const QString &dmy,
                         const QString &time)
{
    QLatin1StringView head;
    switch (kind) {
    case UserNotification::Kind::Success:
        head = QLatin1StringView("type:NOTIFY_SUCCESS message:");
        break;
    case UserNotification::Kind::Delivered:
        head = QLatin1StringView("type:NOTIFY_DELIVERED message:");
        break;
    case UserNotification::Kind::Failure:
        head = QLatin1StringView("type:NOTIFY_FAILURE message:");
        break;
    }
    QString out;
    out.reserve(head.size() + messageId.size() + 30);
    out.append(head).append(messageId).append(QLatin1StringView(" date:")).append(dmy);
    out.append(QLatin1StringView(" time:")).append(time);
    return out;
}

} // namespace

QString UserNotification::text(Kind kind, const QString &messageId, const QDateTime &when)
{
    const LocalClock::Texts texts = LocalClock::textsOf(when);
    return notificationText(kind, messageId, texts.dmy, texts.time);
}

QString UserNotification::text(Kind kind, const QString &messageId)
{
    const LocalClock::Texts &texts = LocalClock::now();
    return notificationText(kind, messageId, texts.dmy, texts.time);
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
