#pragma once

#include <QString>
#include <QVariant>

// The message part of one SMS_MESSAGE_POOL row a job queues; the job adds
// its connection, user, agent 9997 and job id (QueueWriter).
struct QueueRow {
    QString messageText;
    QString messageTo;
    QString senderAddress;
    QString createDate;     // "YYYYMMDD"
    QString createTime;     // "hh:mm:ss"
    QVariant scheduledDate; // "YYYYMMDD", or Null
    QVariant scheduledTime; // "hh:mm:ss", or Null
    int unicode = 0;
    int addrTon = 0;
    int addrNpi = 0;
    int ackReqd = 0;
    int flash = 0;
    QString customId;
};
