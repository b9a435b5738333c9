#pragma once

#include "modem/SMS_SUBMIT.h"

#include <QString>

#include <cstdint>

// Turns one outgoing message (or one part of a long one) into the hex text of
// an SMS-SUBMIT PDU (3GPP TS 23.040 9.2.2.2): no SMSC address, relative
// validity period "AA", no status report, type of address "91". Data coding 0
// packs the GSM 7-bit default alphabet; 8 and 24 write the text's UTF-16BE
// octets; any other value one Windows-1252 octet per character. One object
// serves one conversion.
class StringToPDU
{
public:
    // The PDU, or "" when the message cannot be written: a destination that
    // is not 0 to 20 ASCII digits, a concatenation value, data coding or
    // TP-UDL outside one octet. The by-reference values are left unchanged.
    QString Convert(const QString &message, const QString &destination, const QString &serviceCentre,
                    const int16_t &refNum, const int16_t &totalSegments, const int16_t &segmentSeqNum,
                    const int32_t &dataCoding);

    // The concatenation element "00 03 ref total seq" as the header text.
    void BuildUDH_Concat(int16_t refNum, int16_t totalSegments, int16_t segmentSeqNum);
    // The header's length octet as two hex digits; "" when there is no header.
    QString UDHL() const;

    const SMS_SUBMIT &record() const { return m_record; }

private:
    QString NumberToSemiOctet(const QString &number) const;
    void MessageToOctet(const QString &message, int32_t dataCoding);

    SMS_SUBMIT m_record;
    QString m_udh; // the information elements, without UDHL
    int m_userDataLength = 0;
    int16_t m_refNum = 0;
    int16_t m_totalSegments = 0;
    int16_t m_segmentSeqNum = 0;
};
