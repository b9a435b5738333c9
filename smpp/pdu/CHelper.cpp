#include "smpp/pdu/CHelper.h"

#include "common/ErrorRecord.h"
#include "common/Windows1252.h"
#include "common/ESME.h"
#include "util/RotatingLog.h"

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

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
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

void appendOctet(QString &out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(QLatin1Char(digits[(value >> 4) & 0xF]));
    out.append(QLatin1Char(digits[value & 0xF]));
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
    out.reserve(plainText.size() * 2 + 2);
    for (QChar c : plainText) {
        if (Is_SM_DATA_with_SMSCDefaultAlphabet) {
            if (const char *code = gsmCode(c.unicode())) {
                out.append(QLatin1String(code));
                continue;
            }
        }
        const int b = Windows1252::byteFor(c);
        appendOctet(out, b < 0 ? unsigned('?') : unsigned(b));
    }
    if (NullChar)
        out.append(QLatin1String("00"));
    return out;
}

QString CHelper::TextToOctet(const QByteArray &byteText, bool NullChar,
                             bool Is_SM_DATA_with_SMSCDefaultAlphabet)
{
    QString out;
    out.reserve(byteText.size() * 2 + 2);
    for (char ch : byteText) {
        const auto b = static_cast<unsigned char>(ch);
        if (Is_SM_DATA_with_SMSCDefaultAlphabet) {
            if (const char *code = gsmCode(b)) {
                out.append(QLatin1String(code));
                continue;
            }
        }
        appendOctet(out, b);
    }
    if (NullChar)
        out.append(QLatin1String("00"));
    return out;
}

QString CHelper::OctetToText(const QString &EncodedText, int32_t Encoding)
{
    QString out;
    const int group = Encoding == 8 ? 4 : 2;
    for (qsizetype i = 0; i < EncodedText.size(); i += group) {
        const int32_t v = HexToDecimal(EncodedText.mid(i, group));
        if (group == 4)
            out.append(QChar(char16_t(v)));
        else
            out.append(Windows1252::toUnicode(QByteArray(1, char(v))));
    }
    return out;
}

int32_t CHelper::HexToDecimal(const QString &HexVal)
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
    QByteArray out;
    out.reserve(Message.size() / 2);
    for (qsizetype i = 0; i < Message.size(); i += 2) {
        const int hi = hexValue(Message.at(i));
        const int lo = hexValue(Message.at(i + 1));
        if (hi < 0 || lo < 0)
            typeMismatch();
        out.append(char((hi << 4) | lo));
    }
    return out;
}

QString CHelper::DecodeRaw(const QByteArray &Message)
{
    if (Message.isEmpty())
        invalidArgument();
    QString out;
    out.reserve(Message.size() * 2);
    for (char ch : Message)
        appendOctet(out, static_cast<unsigned char>(ch));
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
    RotatingLog(logfile, true).write(Message, true);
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
    // Negative numbers as their 32-bit pattern, like the original's Hex().
    const uint64_t v = value < 0 ? uint64_t(uint32_t(int32_t(value))) : uint64_t(value);
    return QString::number(v, 16).toUpper();
}

QString CHelper::octetHex(int32_t value)
{
    return PadHexToLen(hexDigits(value), 2);
}

QByteArray CHelper::bytesOfHex(const QString &hex)
{
    return hex.isEmpty() ? QByteArray() : EncodeRaw(hex);
}
