#pragma once

#include <QString>
#include <QtGlobal>

// State of a message record; the numbers are also the MESSAGE_STATUS codes of
// the outgoing queue, which adds 0 for a row nobody has tried yet.
enum MessageStates : qint32 {
    Unsent = 0, // queue only; a message record never carries it
    SendPending = 1,
    SendFailed = 2,
    Sent = 3,
    Delivered = 4,
    Expired = 5,
    Deleted = 6,
    Undeliverable = 7,
    Accepted = 8,
    Unknown = 9,
    Rejected = 10,
    Received = 11, // received message records only; never reaches the queue
};

// The queue's name for a MESSAGE_STATUS code ("Ack Pending", "Successful", ...).
// Unknown codes give an empty text.
QString messageStatusText(qint32 status);
