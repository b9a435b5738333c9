#pragma once

#include "common/MessageStates.h"
#include "common/MessageEnums.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

// One short message as it crosses between a session and its owner. Fields
// only; the pending store and the events share one object, so it is held as
// std::shared_ptr<CMessage>. A null QDate stands for the zero date.
struct CMessage {
    QString KavriMessageID;
    QString KavriUserID;
    int32_t KavriTries = 0;
    QString KavriCustomID;
    QString KavriAgentID;
    QString SMSCAssignedID;
    NumberTons Source_TypeOfNumber = NumberTons::tonUNKNOWN;
    NumericPlanIndicators Source_NumericPlan = NumericPlanIndicators::npiUnknown;
    QString Source_Number;
    NumberTons Dest_TypeOfNumber = NumberTons::tonUNKNOWN;
    NumericPlanIndicators Dest_NumericPlan = NumericPlanIndicators::npiUnknown;
    QString Dest_Number;
    Priority PriorityFlag = Priority::Level0;
    QString ScheduleDeliveryTime;
    RegisteredDelivery Registered = RegisteredDelivery::AckRequired;
    DataCodingTypes DataCoding = DataCodingTypes::SMSCDefaultAlphabet;
    QString ShortMessage;
    QDate SubmitDate;
    QString SubmitTime;
    QDate FinalStateDate;
    QString FinalStateTime;
    int32_t CannedMessageID = 0;
    MessageStates State = static_cast<MessageStates>(0); // no member until a session sets it
    int32_t Error_Code = 0;
    int32_t concat_msg_ref_num = 0;
    int32_t concat_total_segments = 0;
    int32_t concat_segment_seqnum = 0;
};

using CMessagePtr = std::shared_ptr<CMessage>;
