#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace QOVAMessageProcessor {

// The message processor's record of one received message (public as
// "QOVAMessageProcessor.CMessage"): the session record's layout without the
// concatenation fields, with the receiving connection's id and name and the
// sender's contact name added. A new record is made for every row.
struct CMessage {
    QString KavriMessageID;   // ID
    QString KavriUserID;
    qint32 KavriTries = 0;
    qint32 KavriAccountID = 0; // ACCOUNT_ID, the receiving connection
    QString KavriCustomID;
    QString KavriAgentID;
    QString KavriAccountName;  // NAME of the receiving connection
    QString KavriContactName;  // filled by a distribution
    QString SMSCAssignedID;
    qint32 Source_TypeOfNumber = 0;
    qint32 Source_NumericPlan = 0;
    QString Source_Number;     // MESSAGE_FROM
    qint32 Dest_TypeOfNumber = 0;
    qint32 Dest_NumericPlan = 0;
    QString Dest_Number;
    qint32 PriorityFlag = 0;
    QString ScheduleDeliveryTime;
    qint32 Registered = 0;
    qint32 DataCoding = 0;
    QString ShortMessage;      // MESSAGE_TEXT
    QDate SubmitDate;
    QString SubmitTime;
    QDate FinalStateDate;      // RECEIVE_DATE
    QString FinalStateTime;    // RECEIVE_TIME, "hh:mm:ss"
    qint32 CannedMessageID = 0;
    qint32 State = 0;
    qint32 Error_Code = 0;
};

} // namespace QOVAMessageProcessor
