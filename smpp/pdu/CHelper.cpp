#include "smpp/pdu/CHelper.h"

#include "common/ErrorRecord.h"
#include "common/Windows1252.h"
#include "common/ESME.h"
#include "util/RotatingLog.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("CHelper");

[[noreturn]] void invalidArgument()
{
    throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"), kSource);
}

[[noreturn]] void typeMismatch()
{
    throw ErrorException(13, QStringLiteral("Type mismatch"), kSource);
}

struct HexTable {
    signed char value[128];
    constexpr HexTable() : value{}
    {
        for (int i = 0; i < 128; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i) {
            value['A' + i] = static_cast<signed char>(10 + i);
            value['a' + i] = static_cast<signed char>(10 + i);
        }
    }
};
constexpr HexTable Hex;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? Hex.value[u] : -1;
}

// The GSM 03.38 default-alphabet codes of the eleven mapped characters, in
// the order they are compared.
const char *gsmCode(char16_t c)
{
    switch (c) {
    case '~': return "1B3D";
    case '@': return "00";
    case '$': return "02";
    case '^': return "1B14";
    case '_': return "11";
    case '|': return "1B40";
    case '\\': return "1B2F";
    case '{': return "1B28";
    case '[': return "1B3C";
    case '}': return "1B29";
    case ']': return "1B3E";
    default: return nullptr;
    }
}

const char16_t HexDigits[] = u"0123456789ABCDEF";

// The two digits of an octet written at p.
inline void putOctet(QChar *p, unsigned value)
{
    p[0] = QChar(HexDigits[(value >> 4) & 0xF]);
    p[1] = QChar(HexDigits[value & 0xF]);
}

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

CHelper &CHelper::threadInstance()
{
    thread_local CHelper instance;
    return instance;
}

QByteArray CHelper::CreateUnicodeString(const QString &strString)
{
    QByteArray out;
    out.reserve(strString.size() * 2);
    for (QChar c : strString) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

QString CHelper::TextToOctet(const QString &plainText, bool NullChar,
                             bool Is_SM_DATA_with_SMSCDefaultAlphabet)
{
    QString out;
    appendTextOctets(out, plainText, NullChar, Is_SM_DATA_with_SMSCDefaultAlphabet);
    return out;
}

QString CHelper::TextToOctet(const QByteArray &byteText, bool NullChar,
                             bool Is_SM_DATA_with_SMSCDefaultAlphabet)
{
    QString out;
    appendTextOctets(out, byteText, NullChar, Is_SM_DATA_with_SMSCDefaultAlphabet);
    return out;
}

namespace {

// Room for extra characters at the end of out, written through the pointer;
// the caller cuts off what it did not use.
QChar *grow(QString &out, qsizetype extra)
{
    const qsizetype at = out.size();
    out.resize(at + extra);
    return out.data() + at;
}

void finish(QString &out, const QChar *begin, const QChar *end, qsizetype reserved)
{
    out.resize(out.size() - reserved + (end - begin));
}

// Four digits at most per character (a GSM escape pair), two for "00".
template <typename Chars, typename ByteOf>
void appendOctetsOf(QString &out, const Chars &chars, bool nullChar, bool gsm, ByteOf byteOf)
{
    const qsizetype reserved = chars.size() * 4 + 2;
    QChar *const begin = grow(out, reserved);
    QChar *o = begin;
    for (const auto c : chars) {
        if (gsm) {
            if (const char *code = gsmCode(char16_t(byteOf.code(c)))) {
                while (*code)
                    *o++ = QLatin1Char(*code++);
                continue;
            }
        }
        putOctet(o, byteOf.octet(c));
        o += 2;
    }
    if (nullChar) {
        *o++ = u'0';
        *o++ = u'0';
    }
    finish(out, begin, o, reserved);
}

struct TextOctet {
    static char16_t code(QChar c) { return c.unicode(); }
    static unsigned octet(QChar c)
    {
        const int b = Windows1252::byteFor(c);
        return b < 0 ? unsigned('?') : unsigned(b);
    }
};

struct ByteOctet {
    static char16_t code(char c) { return static_cast<unsigned char>(c); }
    static unsigned octet(char c) { return static_cast<unsigned char>(c); }
};

} // namespace

void CHelper::appendTextOctets(QString &out, const QString &plainText, bool NullChar,
                               bool Is_SM_DATA_with_SMSCDefaultAlphabet)
{
    appendOctetsOf(out, plainText, NullChar, Is_SM_DATA_with_SMSCDefaultAlphabet, TextOctet{});
}

void CHelper::appendTextOctets(QString &out, const QByteArray &byteText, bool NullChar,
                               bool Is_SM_DATA_with_SMSCDefaultAlphabet)
{
    appendOctetsOf(out, byteText, NullChar, Is_SM_DATA_with_SMSCDefaultAlphabet, ByteOctet{});
}

void CHelper::appendOctetHex(QString &out, int32_t value)
{
    if (value < 0 || value > 255)
        invalidArgument();
    putOctet(grow(out, 2), unsigned(value));
}

void CHelper::appendHex32(QString &out, uint32_t value)
{
    QChar *digits = grow(out, 8);
    for (int i = 7; i >= 0; --i, value >>= 4)
        digits[i] = QChar(HexDigits[value & 0xF]);
}

QString CHelper::OctetToText(const QString &EncodedText, int32_t Encoding)
{
    // Each group of digits (the last may be shorter) is one value; a digit
    // that is not hex fails the whole text.
    const int group = Encoding == 8 ? 4 : 2;
    const qsizetype n = EncodedText.size();
    const QChar *in = EncodedText.constData();
    QByteArray octets;
    QString units;
    if (group == 4)
        units.reserve((n + 3) / 4);
    else
        octets.reserve((n + 1) / 2);
    for (qsizetype i = 0; i < n; i += group) {
        uint32_t v = 0;
        const qsizetype end = std::min<qsizetype>(i + group, n);
        for (qsizetype j = i; j < end; ++j) {
            const int d = hexValue(in[j]);
            if (d < 0)
                typeMismatch();
            v = (v << 4) | uint32_t(d);
        }
        if (group == 4)
            units.append(QChar(char16_t(v)));
        else
            octets.append(char(v));
    }
    return group == 4 ? units : Windows1252::toUnicode(octets);
}

int32_t CHelper::HexToDecimal(const QString &HexVal)
{
    return hexValueOf(HexVal);
}

int32_t CHelper::hexValueOf(QStringView HexVal)
{
    if (HexVal.isEmpty())
        typeMismatch();
    uint32_t v = 0;
    for (QChar c : HexVal) {
        const int d = hexValue(c);
        if (d < 0)
            typeMismatch();
    }
    if (HexVal.size() > 8)
        throw ErrorException(6, QStringLiteral("Overflow"), kSource);
    for (QChar c : HexVal)
        v = (v << 4) | uint32_t(hexValue(c));
    return static_cast<int32_t>(v);
}

QString CHelper::PadHexToLen(const QString &varHex, int Length)
{
    const QString t = trimBlanks(varHex);
    if (Length < 0 || t.size() > Length)
        invalidArgument();
    return QString(Length - t.size(), u'0') + t;
}

int32_t CHelper::GetSequenceNumber()
{
    ++m_counter;
    if (m_counter == 2147483648LL)
        m_counter = 0;
    return static_cast<int32_t>(m_counter);
}

QString CHelper::GetHexInteger(QString &Message, int size, bool Remove)
{
    if (size < 0)
        invalidArgument();
    const QString head = Message.left(size);
    if (Remove) {
        if (Message.size() < size)
            invalidArgument();
        Message.remove(0, size);
    }
    return head;
}

int32_t CHelper::hexField(const QString &Message, qsizetype at, int size)
{
    if (size < 0 || Message.size() - at < size)
        invalidArgument();
    return hexValueOf(QStringView(Message).mid(at, size));
}

QString CHelper::hexAt(const QString &Message, qsizetype at, int size)
{
    if (size < 0 || Message.size() - at < size)
        invalidArgument();
    return Message.mid(at, size);
}

QString CHelper::GetHexString(QString &Message, bool Remove)
{
    for (qsizetype i = 0; i + 1 < Message.size(); i += 2) {
        if (Message.at(i) == u'0' && Message.at(i + 1) == u'0') {
            const QString head = Message.left(i);
            if (Remove)
                Message.remove(0, i + 2);
            return head;
        }
    }
    return {};
}

QString CHelper::GetHexShortMessageString(QString &Message, int MessageOctetLength, bool Remove)
{
    if (MessageOctetLength < 0)
        invalidArgument();
    return GetHexInteger(Message, MessageOctetLength * 2, Remove);
}

QByteArray CHelper::EncodeRaw(const QString &Message)
{
    if (Message.isEmpty() || Message.size() % 2 != 0)
        invalidArgument();
    QByteArray out(Message.size() / 2, Qt::Uninitialized);
    const QChar *in = Message.constData();
    char *o = out.data();
    for (qsizetype i = 0; i < Message.size(); i += 2) {
        const int hi = hexValue(in[i]);
        const int lo = hexValue(in[i + 1]);
        if (hi < 0 || lo < 0)
            typeMismatch();
        *o++ = char((hi << 4) | lo);
    }
    return out;
}

QString CHelper::DecodeRaw(const QByteArray &Message)
{
    if (Message.isEmpty())
        invalidArgument();
    QString out(Message.size() * 2, Qt::Uninitialized);
    QChar *o = out.data();
    for (char ch : Message) {
        putOctet(o, static_cast<unsigned char>(ch));
        o += 2;
    }
    return out;
}

QString CHelper::DecimalToByteString(const QString &DecEquivalent)
{
    bool ok = false;
    double v = trimBlanks(DecEquivalent).toDouble(&ok);
    if (!ok)
        typeMismatch();
    QString out;
    for (int weight = 128; weight >= 1; weight /= 2) {
        if (v >= weight) {
            out.append(u'1');
            v -= weight;
        } else {
            out.append(u'0');
        }
    }
    return out;
}

int16_t CHelper::WriteLog(const QString &logfile, const QString &Message)
{
    // One writer per log path and thread, so a line costs no path resolution;
    // a session writes one or two logs, the bound only guards odd callers.
    thread_local QHash<QString, RotatingLog> logs;
    auto log = logs.constFind(logfile);
    if (log == logs.cend()) {
        if (logs.size() >= 32)
            logs.clear();
        log = logs.emplace(logfile, logfile, true);
    }
    log->write(Message, true);
    return 0;
}

QString CHelper::GetErrMessage(int32_t ErrNo)
{
    return esmeText(ErrNo);
}

QDateTime CHelper::ToLocaleDate(const QDateTime &dteInput)
{
    return QDateTime(dteInput.date(), QTime(0, 0));
}

QString CHelper::hexDigits(int64_t value)
{
    // Negative numbers as their 32-bit two's-complement pattern (-1 is
    // FFFFFFFF), the octets a negative field takes in a PDU's hex text.
    const uint64_t v = value < 0 ? uint64_t(uint32_t(int32_t(value))) : uint64_t(value);
    return QString::number(v, 16).toUpper();
}

QString CHelper::octetHex(int32_t value)
{
    QString out;
    appendOctetHex(out, value);
    return out;
}

QByteArray CHelper::bytesOfHex(const QString &hex)
{
    return hex.isEmpty() ? QByteArray() : EncodeRaw(hex);
}
