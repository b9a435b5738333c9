#pragma once

#include "common/MessageStates.h"

#include <QDate>
#include <QString>

#include <cstdint>

// The parts of a delivery receipt text.
struct DeliveryReceipt {
    QString MessageID;
    int32_t MessagesSubmitted = 0;
    int32_t MessagesDelivered = 0;
    QDate SubmittedDate;
    QString SubmittedTime; // "hh:mm"
    QDate DoneDate;
    QString DoneTime; // "hh:mm"
    MessageStates MessageState = static_cast<MessageStates>(0);
    QString NetworkErrCode;
    QString MessageText;
};
