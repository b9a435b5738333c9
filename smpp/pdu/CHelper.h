#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// The SMPP library's codec: hex text, octets, sequence numbers, error texts.
//
// Text forms used throughout the library:
// - hex text: a QString of upper-case hex digits, two per octet, wire order;
// - byte text: a QByteArray, one element per octet, taken as it is;
// - text: a QString whose octets are its characters' codes in the
//   Windows-1252 table ("?" for a character the table lacks).
//
// Nothing here traps a failure: each member throws ErrorException with
// 5 "Invalid procedure call or argument", 6 "Overflow" or 13 "Type mismatch".
// Apart from the sequence counter the members keep no state, so they are static.
class CHelper
{
public:
    // The instance the library's PDUs and sessions draw sequence numbers from;
    // one per thread.
    static CHelper &threadInstance();

    CHelper() = default;

    // The UTF-16BE octets of the text's UTF-16 units.
    static QByteArray CreateUnicodeString(const QString &strString);

    // Hex text of a text (or byte text), one octet per character; "00"
    // appended with NullChar. The default-alphabet switch maps the eleven
    // characters of the GSM 03.38 table, nothing else.
    static QString TextToOctet(const QString &plainText, bool NullChar,
                               bool Is_SM_DATA_with_SMSCDefaultAlphabet = false);
    static QString TextToOctet(const QByteArray &byteText, bool NullChar,
                               bool Is_SM_DATA_with_SMSCDefaultAlphabet = false);

    // Text from hex text: four digits a UTF-16 unit with Encoding 8, else two
    // digits a Windows-1252 character. No GSM mapping is undone.
    static QString OctetToText(const QString &EncodedText, int32_t Encoding = 0);

    // One to eight hex digits as a signed 32-bit value (80000004 gives -2147483644).
    static int32_t HexToDecimal(const QString &HexVal);
    static int32_t hexValueOf(QStringView HexVal);
    // HexToDecimal of the size digits at "at", failing as GetHexInteger
    // with Remove does when fewer are left; nothing is copied.
    static int32_t hexField(const QString &Message, qsizetype at, int size);
    // The size digits at "at", failing as GetHexInteger with Remove does.
    static QString hexAt(const QString &Message, qsizetype at, int size);

    // varHex trimmed of blanks and left-filled with "0" to Length characters.
    static QString PadHexToLen(const QString &varHex, int Length);

    // 1, 2, ... 2147483647, then 0 and on.
    int32_t GetSequenceNumber();

    // The first size characters (all when shorter); Remove cuts them off
    // Message and refuses a cut past its end.
    static QString GetHexInteger(QString &Message, int size, bool Remove);
    // The hex text before the first "00" octet; Remove takes it and the "00"
    // off. None found: "" and Message unchanged.
    static QString GetHexString(QString &Message, bool Remove);
    static QString GetHexShortMessageString(QString &Message, int MessageOctetLength, bool Remove);

    // Hex text to octets for the socket (even, non-empty), and back.
    static QByteArray EncodeRaw(const QString &Message);
    static QString DecodeRaw(const QByteArray &Message);

    // Eight-character bit string of a decimal octet, most significant first.
    static QString DecimalToByteString(const QString &DecEquivalent);

    // The ESME text of a code; empty for a number without one.
    static QString GetErrMessage(int32_t ErrNo);

    // Appends one line to the rotating log logfile ("[01]" before its last
    // "."): the log date, one blank and Message, or Message alone when it is
    // blank. Returns 0. Never throws: a line that cannot be written is dropped.
    static int16_t WriteLog(const QString &logfile, const QString &Message);

    // The date of a date-time at midnight.
    static QDateTime ToLocaleDate(const QDateTime &dteInput);

    // Helpers of the same family used by the PDU classes.
    static QString hexDigits(int64_t value);          // upper-case, no padding
    static QString octetHex(int32_t value);           // one octet, 0 to 255
    static QByteArray bytesOfHex(const QString &hex); // even hex text, may be empty

    // The same forms appended to out, so a PDU is built in one string.
    static void appendTextOctets(QString &out, const QString &plainText, bool NullChar,
                                 bool Is_SM_DATA_with_SMSCDefaultAlphabet = false);
    static void appendTextOctets(QString &out, const QByteArray &byteText, bool NullChar,
                                 bool Is_SM_DATA_with_SMSCDefaultAlphabet = false);
    static void appendOctetHex(QString &out, int32_t value); // as octetHex: 0 to 255
    static void appendHex32(QString &out, uint32_t value);  // eight digits

protected:
    // Starts the counter elsewhere than 0; lets a test reach the wrap.
    explicit CHelper(int64_t counter) : m_counter(counter) {}

private:
    int64_t m_counter = 0;
};
