#include "common/MessageStates.h"

QString messageStatusText(qint32 status)
{
    switch (status) {
    case Unsent: return QStringLiteral("Unsent");
    case SendPending: return QStringLiteral("Ack Pending");
    case SendFailed: return QStringLiteral("Failed");
    case Sent: return QStringLiteral("Successful");
    case Delivered: return QStringLiteral("Delivered");
    case Expired: return QStringLiteral("Expired");
    case Deleted: return QStringLiteral("Deleted");
    case Undeliverable: return QStringLiteral("Undeliverable");
    case Accepted: return QStringLiteral("Accepted");
    case Unknown: return QStringLiteral("Unknown");
    case Rejected: return QStringLiteral("Rejected");
    default: return {};
    }
}
