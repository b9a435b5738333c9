#include "modem/StringToPDU.h"

#include "modem/CHelper.h"
#include "modem/GSMAlphabets.h"
#include "modem/ModemTrap.h"

namespace {

QString octet(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

[[noreturn]] void overflow()
{
    ModemTrap::fail(6, QStringLiteral("Overflow"));
}

bool fitsOctet(int value)
{
    return value >= 0 && value <= 255;
}

} // namespace

QString StringToPDU::Convert(const QString &message, const QString &destination, const QString &,
                             const int16_t &refNum, const int16_t &totalSegments, const int16_t &segmentSeqNum,
                             const int32_t &dataCoding)
{
    return ModemTrap::run("Convert", QString(), [&] {
        m_record = SMS_SUBMIT{};
        m_udh.clear();
        m_userDataLength = 0;
        m_refNum = refNum;
        m_totalSegments = totalSegments;
        m_segmentSeqNum = segmentSeqNum;

        if (destination.size() > 20)
            overflow();
        for (QChar c : destination)
            if (c < u'0' || c > u'9')
                ModemTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
        if (!fitsOctet(dataCoding))
            overflow();

        if (refNum > 0) {
            m_record.Octet1 = QStringLiteral("51");
            BuildUDH_Concat(refNum, totalSegments, segmentSeqNum);
            if (m_udh.isEmpty())
                overflow(); // the header could not be written
        } else {
            m_record.Octet1 = QStringLiteral("11");
        }

        m_record.ServiceCenterInfo = QStringLiteral("00");
        m_record.MessageReference = QStringLiteral("00");
        m_record.AddressType = QStringLiteral("91");
        m_record.ProtocolID = QStringLiteral("00");
        m_record.ValidityPeriod = QStringLiteral("AA");
        m_record.AddressLength = octet(int(destination.size()));
        m_record.Address = NumberToSemiOctet(destination);
        m_record.DataCodingScheme = octet(dataCoding);
        MessageToOctet(message, dataCoding);
        if (!fitsOctet(m_userDataLength))
            overflow();
        m_record.UserDataLength = octet(m_userDataLength);

        return m_record.ServiceCenterInfo + m_record.Octet1 + m_record.MessageReference + m_record.AddressLength
               + m_record.AddressType + m_record.Address + m_record.ProtocolID + m_record.DataCodingScheme
               + m_record.ValidityPeriod + m_record.UserDataLength + m_record.UserData;
    });
}

void StringToPDU::BuildUDH_Concat(int16_t refNum, int16_t totalSegments, int16_t segmentSeqNum)
{
    bool ok = false;
    m_udh = ModemTrap::run("BuildUDH_Contact", QString(), [&] {
        if (!fitsOctet(refNum) || !fitsOctet(totalSegments) || !fitsOctet(segmentSeqNum))
            overflow();
        return QStringLiteral("0003") + octet(refNum) + octet(totalSegments) + octet(segmentSeqNum);
    }, &ok);
}

QString StringToPDU::UDHL() const
{
    if (m_udh.isEmpty())
        return {};
    return octet(int(m_udh.size() / 2));
}

QString StringToPDU::NumberToSemiOctet(const QString &number) const
{
    QString digits = number;
    if (digits.size() % 2)
        digits.append(u'F');
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    return digits;
}

void StringToPDU::MessageToOctet(const QString &message, int32_t dataCoding)
{
    const QString header = m_udh.isEmpty() ? QString() : UDHL() + m_udh;
    const int headerOctets = int(header.size() / 2);

    if (dataCoding == 0) {
        QList<int> septets;
        for (char32_t c : message.toUcs4())
            septets.append(GSMAlphabets::septetsOf(c));
        const int remainder = (8 * headerOctets) % 7;
        const int fill = remainder ? 7 - remainder : 0;

        QByteArray packed;
        quint32 bits = 0;
        int bitCount = fill;
        for (int s : septets) {
            bits |= quint32(s & 0x7F) << bitCount;
            bitCount += 7;
            while (bitCount >= 8) {
                packed.append(char(bits & 0xFF));
                bits >>= 8;
                bitCount -= 8;
            }
        }
        if (bitCount > 0 && !(septets.isEmpty() && bitCount == fill))
            packed.append(char(bits & 0xFF));

        m_record.UserData = header + hexOf(packed);
        m_userDataLength = (8 * headerOctets + fill) / 7 + int(septets.size());
        return;
    }

    QString text;
    if (dataCoding == 8 || dataCoding == 24) {
        QByteArray utf16;
        for (QChar c : message) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xFF));
        }
        text = hexOf(utf16);
    } else {
        text = QOVAPDU::CHelper::TextToOctet(message, false);
    }
    m_record.UserData = header + text;
    m_userDataLength = int(m_record.UserData.size() / 2);
}
