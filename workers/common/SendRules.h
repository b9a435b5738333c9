#pragma once

#include "common/MessageEnums.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the send pass decides for one queue row before anything is sent: the
// destination number, the data coding and the cut into concatenated parts.
class SendRules
{
public:
    static constexpr int Ucs2LimitOctets = 140;   // 70 UTF-16 units unsplit
    static constexpr int Ucs2PartOctets = 134;    // 67 units a part
    static constexpr int SeptetPartReserve = 7;   // a part of 7-bit text: limit - 7 septets
    static constexpr int ModemSeptetLimit = 160;

    // MobileNumber::clean of MESSAGE_TO; nullopt: the row is refused with
    // code 11.
    static std::optional<QString> cleanNumber(const QString &messageTo);

    // FLASH before UNICODE: 24, else 8, else 0.
    static DataCodingTypes dataCoding(bool flash, bool unicode);
    static bool isUcs2(DataCodingTypes coding)
    {
        return coding == DataCodingTypes::UCS2 || coding == DataCodingTypes::GSMFlashSMS;
    }

    struct Split {
        bool ok = true;
        QString error;     // why the text cannot be cut
        QStringList parts; // one entry: send unsplit
    };

    // The cut of a text: for 7-bit text septets of the GSM table against
    // septetLimit (the account's MESSAGE_LENGTH, the modem's 160), parts of
    // septetLimit - 7 septets cut between characters; for UCS-2 (8 and 24)
    // UTF-16BE octets, 140 unsplit, parts of 134 octets, never inside a
    // surrogate pair.
    static Split split(const QString &text, DataCodingTypes coding, int septetLimit);

    // The length the session counts: septets for 7-bit text, octets for UCS-2.
    static int encodedLength(const QString &text, DataCodingTypes coding);
};
