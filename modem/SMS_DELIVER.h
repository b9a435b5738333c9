#pragma once

#include <QString>

// The fields of a received SMS-DELIVER PDU, all text, in the order the
// record declares them. A field the PDU does not carry stays empty.
struct SMS_DELIVER {
    QString ServiceCenterNumLength;
    QString ServiceCenterNumFormat;
    QString ServiceCenterNumber;
    QString Octet1;
    QString SenderNumberLength;
    QString SenderAddressType;
    QString SenderNumber;
    QString ProtocolID;
    QString DataCodingScheme;
    QString TimeStamp;
    QString UserDataLength;
    QString UserData;
    QString META_TextIsCompressed;
    QString META_AlphabetUsed;
    QString META_ReplyPathExists;
    QString META_UserDataHeaderExists;
    QString META_StatusReportReturn;
    QString META_MoreMessagesToBeSent;
    QString META_PDUType;
    QString META_Year;
    QString META_Month;
    QString META_Day;
    QString META_Hour;
    QString META_Minute;
    QString META_Second;
};
