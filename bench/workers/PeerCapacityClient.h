#pragma once

#include <QString>
#include <QtGlobal>

// A bare SMPP client that binds as a transmitter and pipelines submit_sm to
// an SMSC, keeping up to `window` unanswered, with no session logic or
// database: the SMSC's own pace on this machine, to set a worker's rate
// against.
class PeerCapacityClient
{
public:
    struct Result {
        bool ok = false;
        QString error;
        qint64 answered = 0;
        double seconds = 0;
        double perSecond() const { return seconds > 0 ? answered / seconds : 0; }
    };

    static Result measure(quint16 port, qint64 submits, int window);
};
