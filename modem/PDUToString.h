#pragma once

#include "modem/GSMAlphabets.h"
#include "modem/SMS_DELIVER.h"

#include <QString>

#include <cstdint>

// Reads one listed message: the SMSC information and an SMS-DELIVER TPDU
// (3GPP TS 23.040 9.2.2.1) as hex text. The text is decoded by the coding
// groups of TS 23.038 4 and exactly TP-UDL long; an alphanumeric originator
// is unpacked as 7-bit text; every header element is walked, and the
// concatenation values come from element 00 or 08 wherever it stands.
class PDUToString
{
public:
    // A PDU that is not hexadecimal, is cut short, or whose fields run past
    // its end gives an empty record and decodable() false; the failure is
    // written as the library's error block.
    SMS_DELIVER Convert(const QString &pdu);

    // The outcome of the last Convert.
    bool decodable() const { return m_decodable; }
    // The concatenation values of the last decoded message; 0, 1 and 1 for a
    // message in one piece.
    int32_t UDH_msg_ref_num() const { return m_refNum; }
    int32_t UDH_total_segments() const { return m_totalSegments; }
    int32_t UDH_segment_seqnum() const { return m_segmentSeqNum; }

private:
    QString SemiOctetToNumber(const QString &digits) const;
    void ReadOctet1(SMS_DELIVER &record, int value) const;
    void ReadCodingScheme(SMS_DELIVER &record, int value) const;
    void ReadTimeStamp(SMS_DELIVER &record, const QString &stamp) const;
    QString ReadUserData(const QString &data, int dcs, int udl, bool hasHeader);
    void ParseUserDataHeader(const QString &header);
    QString unpackSeptets(const QString &octets, int skipBits, int count) const;

    GSMAlphabets m_alphabet;
    bool m_decodable = false;
    int32_t m_refNum = 0;
    int32_t m_totalSegments = 1;
    int32_t m_segmentSeqNum = 1;
};
