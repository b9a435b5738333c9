#pragma once

#include "smpp/pdu/CHelper.h"

#include <QObject>

namespace QOVAPDU {

// QOVAPDU.CHelper: the SMPP library's helper (its code, not a copy), with
// this library's TextToOctet of two parameters.
class CHelper : public QObject, public ::CHelper
{
    Q_OBJECT
public:
    static constexpr auto ProgID = "QOVAPDU.CHelper";

    explicit CHelper(QObject *parent = nullptr) : QObject(parent) {}

    // Hex text of the text, one octet per character: its Windows-1252 code,
    // "3F" for a character the table lacks; "00" appended with NullChar. No
    // GSM translation.
    static QString TextToOctet(const QString &plainText, bool NullChar);
};

} // namespace QOVAPDU
