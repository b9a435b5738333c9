#include "modem/PDUToString.h"

#include "modem/CHelper.h"
#include "modem/ModemTrap.h"

#include "common/ConcatElement.h"

namespace {

[[noreturn]] void cutShort()
{
    ModemTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
}

int hexDigit(QChar c)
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

int octetValue(const QString &two)
{
    return hexDigit(two.at(0)) * 16 + hexDigit(two.at(1));
}

QString flag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Walks hex text from the left; a field running past the end fails.
class Cursor
{
public:
    explicit Cursor(const QString &text) : m_text(text) {}
    QString take(qsizetype digits)
    {
        if (digits < 0 || m_pos + digits > m_text.size())
            cutShort();
        const QString part = m_text.mid(m_pos, digits);
        m_pos += digits;
        return part;
    }
    int takeOctet() { return octetValue(take(2)); }
    QString rest() const { return m_text.mid(m_pos); }
    qsizetype remaining() const { return m_text.size() - m_pos; }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

enum class Alphabet { Gsm7, Octets, Ucs2 };

// The coding groups of 3GPP TS 23.038 4. Compressed text, reserved groups and
// the reserved alphabet are shown one character per octet.
Alphabet alphabetOf(int dcs)
{
    const int group = dcs >> 4;
    if (group <= 7) {
        if (dcs & 0x20)
            return Alphabet::Octets;
        switch ((dcs >> 2) & 3) {
        case 0: return Alphabet::Gsm7;
        case 2: return Alphabet::Ucs2;
        default: return Alphabet::Octets;
        }
    }
    if (group == 0xC || group == 0xD)
        return Alphabet::Gsm7;
    if (group == 0xE)
        return Alphabet::Ucs2;
    if (group == 0xF)
        return (dcs & 0x04) ? Alphabet::Octets : Alphabet::Gsm7;
    return Alphabet::Octets;
}

} // namespace

SMS_DELIVER PDUToString::Convert(const QString &pdu)
{
    m_decodable = false;
    m_refNum = 0;
    m_totalSegments = 1;
    m_segmentSeqNum = 1;

    bool ok = false;
    SMS_DELIVER result = ModemTrap::run("Convert", SMS_DELIVER{}, [&] {
        const QString text = pdu.trimmed();
        for (QChar c : text)
            if (hexDigit(c) < 0)
                ModemTrap::fail(13, QStringLiteral("Type mismatch"));
        SMS_DELIVER record;
        Cursor cursor(text);

        const int smscLength = cursor.takeOctet();
        record.ServiceCenterNumLength = QString::number(smscLength);
        if (smscLength > 0) {
            const QString smsc = cursor.take(2 * smscLength);
            record.ServiceCenterNumFormat = smsc.left(2);
            record.ServiceCenterNumber = SemiOctetToNumber(smsc.mid(2));
        }

        record.Octet1 = cursor.take(2);
        const int octet1 = octetValue(record.Octet1);
        ReadOctet1(record, octet1);

        const int senderLength = cursor.takeOctet();
        record.SenderNumberLength = QString::number(senderLength);
        record.SenderAddressType = cursor.take(2);
        const QString address = cursor.take(senderLength + (senderLength % 2));
        if ((octetValue(record.SenderAddressType) & 0x70) == 0x50) {
            // Alphanumeric: the length counts semi-octets of packed 7-bit text.
            record.SenderNumber = unpackSeptets(address, 0, senderLength * 4 / 7);
        } else {
            record.SenderNumber = SemiOctetToNumber(address);
        }

        record.ProtocolID = cursor.take(2);
        record.DataCodingScheme = cursor.take(2);
        const int dcs = octetValue(record.DataCodingScheme);
        ReadCodingScheme(record, dcs);
        record.TimeStamp = cursor.take(14);
        ReadTimeStamp(record, record.TimeStamp);

        const int udl = cursor.takeOctet();
        record.UserDataLength = QString::number(udl);
        record.UserData = ReadUserData(cursor.rest(), dcs, udl, octet1 & 0x40);
        return record;
    }, &ok);

    m_decodable = ok;
    if (!ok) {
        m_refNum = 0;
        m_totalSegments = 1;
        m_segmentSeqNum = 1;
    }
    return result;
}

QString PDUToString::SemiOctetToNumber(const QString &digits) const
{
    QString out;
    out.reserve(digits.size());
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        out.append(digits.at(i + 1));
        out.append(digits.at(i));
    }
    out.remove(QLatin1Char('F'));
    out.remove(QLatin1Char('f'));
    return out;
}

void PDUToString::ReadOctet1(SMS_DELIVER &record, int value) const
{
    record.META_ReplyPathExists = flag(value & 0x80);
    record.META_UserDataHeaderExists = flag(value & 0x40);
    record.META_StatusReportReturn = flag(value & 0x20);
    record.META_MoreMessagesToBeSent = flag(value & 0x04);
    switch (value & 0x03) {
    case 0: record.META_PDUType = QStringLiteral("SMS-DELIVER"); break;
    case 1: record.META_PDUType = QStringLiteral("SMS-SUBMIT"); break;
    default: record.META_PDUType.clear(); break;
    }
}

void PDUToString::ReadCodingScheme(SMS_DELIVER &record, int value) const
{
    record.META_TextIsCompressed = flag(value & 0x20);
    static const char *const alphabets[] = {"7BIT", "8BIT", "16BIT", "RESERVED"};
    record.META_AlphabetUsed = QLatin1String(alphabets[(value >> 2) & 3]);
}

void PDUToString::ReadTimeStamp(SMS_DELIVER &record, const QString &stamp) const
{
    QString *parts[] = {&record.META_Year, &record.META_Month, &record.META_Day,
                        &record.META_Hour, &record.META_Minute, &record.META_Second};
    for (int i = 0; i < 6; ++i)
        *parts[i] = QString(stamp.at(2 * i + 1)) + stamp.at(2 * i);
}

QString PDUToString::ReadUserData(const QString &data, int dcs, int udl, bool hasHeader)
{
    bool ok = false;
    QString text = ModemTrap::run("ReadUserData", QString(), [&] {
        Cursor cursor(data);
        int headerOctets = 0;
        if (hasHeader) {
            const int udhl = octetValue(cursor.take(2));
            headerOctets = udhl + 1;
            cursor.take(2 * udhl);
            ParseUserDataHeader(data.left(2 * headerOctets));
        }
        const qsizetype availableOctets = data.size() / 2;

        if (alphabetOf(dcs) == Alphabet::Gsm7) {
            const int remainder = (8 * headerOctets) % 7;
            const int fill = remainder ? 7 - remainder : 0;
            const int textSeptets = udl - (8 * headerOctets + fill) / 7;
            if (textSeptets < 0 || (qsizetype(udl) * 7 + 7) / 8 > availableOctets)
                cutShort();
            return unpackSeptets(data.mid(2 * headerOctets), fill, textSeptets);
        }

        const int textOctets = udl - headerOctets;
        if (textOctets < 0 || udl > availableOctets)
            cutShort();
        const QString octets = data.mid(2 * headerOctets, 2 * textOctets);
        return QOVAPDU::CHelper::OctetToText(octets, alphabetOf(dcs) == Alphabet::Ucs2 ? 8 : 0);
    }, &ok);
    if (!ok)
        ModemTrap::fail(5, QStringLiteral("The user data does not hold TP-UDL characters."));
    return text;
}

void PDUToString::ParseUserDataHeader(const QString &header)
{
    const QByteArray octets = QByteArray::fromHex(header.toLatin1());
    const ConcatElement concat = ConcatElement::read(QByteArrayView(octets).sliced(1));
    if (concat.outcome == ConcatElement::Outcome::CutShort)
        cutShort();
    if (concat.shortElementLength >= 0)
        ModemTrap::report("ParseUserDataHeader",
                          {5, QStringLiteral("Concatenation element of %1 octets").arg(concat.shortElementLength), 0, {}});
    if (concat.outcome == ConcatElement::Outcome::Found) {
        m_refNum = concat.refNum;
        m_totalSegments = concat.totalSegments;
        m_segmentSeqNum = concat.segmentSeqnum;
    }
}

QString PDUToString::unpackSeptets(const QString &octets, int skipBits, int count) const
{
    const QByteArray bytes = QByteArray::fromHex(octets.left(octets.size() & ~qsizetype(1)).toLatin1());
    if (count < 0 || qsizetype(skipBits) + qsizetype(count) * 7 > bytes.size() * 8)
        cutShort();
    QList<int> septets;
    septets.reserve(count);
    for (int i = 0; i < count; ++i) {
        int value = 0;
        const qsizetype first = skipBits + qsizetype(i) * 7;
        for (int b = 0; b < 7; ++b) {
            const qsizetype bit = first + b;
            if ((static_cast<unsigned char>(bytes.at(bit / 8)) >> (bit % 8)) & 1)
                value |= 1 << b;
        }
        septets.append(value);
    }
    QString text;
    for (qsizetype i = 0; i < septets.size(); ++i) {
        if (septets.at(i) == 27) {
            if (i + 1 >= septets.size()) {
                text.append(u' ');
                break;
            }
            text.append(m_alphabet.GSM_DecimalToChar(QStringLiteral("27+%1").arg(septets.at(++i))));
        } else {
            text.append(m_alphabet.GSM_DecimalToChar(QString::number(septets.at(i))));
        }
    }
    return text;
}
