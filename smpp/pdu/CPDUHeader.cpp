#include "smpp/pdu/CPDUHeader.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/Trap.h"

#include <cstring>

CPDUHeader::CPDUHeader()
    : CPDUHeader("CPDUHeader")
{
}

CPDUHeader::CPDUHeader(const char *className)
    : m_className(className)
{
}

QString CPDUHeader::sub(const char *member) const
{
    // Four texts of the original have a blank after "Get"; they are kept.
    const bool header = std::strcmp(m_className, "CPDUHeader") == 0;
    const bool unbindResp = std::strcmp(m_className, "CPDUUnbindResp") == 0;
    QString m = QString::fromLatin1(member);
    if ((header && (m == u"Get_EncodedLength" || m == u"Get_EncodedOctetLength"
                    || m == u"Get_EncodedSequenceNumber"))
        || (unbindResp && m == u"Get_EncodedCommandId"))
        m.replace(3, 1, u' ');
    return QString::fromLatin1(m_className) + u'_' + m;
}

void CPDUHeader::CreateMessage(int16_t CommandLength, PDU_NAME CommandID, ESME CommandStatus,
                               int32_t SequenceNumber)
{
    m_command_length = CommandLength;
    m_command_id = CommandID;
    m_command_status = CommandStatus;
    m_sequence_number = SequenceNumber;
}

QString CPDUHeader::LoadMessage(const QString &Message, bool *ok)
{
    return SmppTrap::run(sub("LoadMessage"), QString(), [&] {
        QString text = Message;
        const int32_t length = CHelper::HexToDecimal(CHelper::GetHexInteger(text, 8, true));
        if (length > 32767 || length < -32768)
            SmppTrap::fail(6, QStringLiteral("Overflow"));
        m_command_length = static_cast<int16_t>(length);
        m_command_id = static_cast<PDU_NAME>(CHelper::HexToDecimal(CHelper::GetHexInteger(text, 8, true)));
        m_command_status = static_cast<ESME>(CHelper::HexToDecimal(CHelper::GetHexInteger(text, 8, true)));
        m_sequence_number = CHelper::HexToDecimal(CHelper::GetHexInteger(text, 8, true));
        afterLoad();
        return text;
    }, ok);
}

QString CPDUHeader::toString() const
{
    return SmppTrap::run(sub("Get_toString"), QString(), [&] {
        return EncodedCommandLength() + EncodedCommandId() + EncodedCommandStatus()
            + EncodedSequenceNumber() + encodedBody();
    });
}

int32_t CPDUHeader::EncodedLength() const
{
    return SmppTrap::run(sub("Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUHeader::EncodedOctetLength() const
{
    return SmppTrap::run(sub("Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}

QString CPDUHeader::EncodedCommandLength() const
{
    return SmppTrap::run(sub("Get_EncodedCommandLength"), QString(), [&] {
        return CHelper::PadHexToLen(CHelper::hexDigits(uint16_t(m_command_length)), 8);
    });
}

QString CPDUHeader::EncodedCommandId() const
{
    return SmppTrap::run(sub("Get_EncodedCommandId"), QString(), [&] {
        return CHelper::PadHexToLen(CHelper::hexDigits(int32_t(m_command_id)), 8);
    });
}

QString CPDUHeader::EncodedCommandStatus() const
{
    return SmppTrap::run(sub("Get_EncodedCommandStatus"), QString(), [&] {
        return CHelper::PadHexToLen(CHelper::hexDigits(int32_t(m_command_status)), 8);
    });
}

QString CPDUHeader::EncodedSequenceNumber() const
{
    return SmppTrap::run(sub("Get_EncodedSequenceNumber"), QString(), [&] {
        return CHelper::PadHexToLen(CHelper::hexDigits(m_sequence_number), 8);
    });
}
