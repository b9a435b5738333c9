#pragma once

#include <QString>

// The fields of an SMS-SUBMIT PDU as the encoder writes them, all hex text,
// in the order the record declares them (the PDU order differs).
struct SMS_SUBMIT {
    QString Address;           // TP-DA digits in semi-octets
    QString AddressLength;     // TP-DA length in digits
    QString AddressType;       // TP-DA type of address
    QString DataCodingScheme;  // TP-DCS
    QString MessageReference;  // TP-MR
    QString Octet1;            // first octet
    QString ProtocolID;        // TP-PID
    QString ServiceCenterInfo; // SMSC information
    QString UserData;          // TP-UD, header included
    QString UserDataLength;    // TP-UDL
    QString ValidityPeriod;    // TP-VP
};
