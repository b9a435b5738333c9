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
    // Four sub names in the session error log have a blank after "Get";
    // they are part of the log's format and stay as they are.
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
    return SmppTrap::run([this] { return sub("LoadMessage"); }, QString(), [&] {
        const int32_t length = CHelper::hexField(Message, 0, 8);
        if (length > 32767 || length < -32768)
            SmppTrap::fail(6, QStringLiteral("Overflow"));
        m_command_length = static_cast<int16_t>(length);
        m_command_id = static_cast<PDU_NAME>(CHelper::hexField(Message, 8, 8));
        m_command_status = static_cast<ESME>(CHelper::hexField(Message, 16, 8));
        m_sequence_number = CHelper::hexField(Message, 24, 8);
        afterLoad();
        return Message.mid(32);
    }, ok);
}

QString CPDUHeader::toString() const
{
    return SmppTrap::run([this] { return sub("Get_toString"); }, QString(), [&] {
        const QString body = encodedBody();
        QString out;
        out.reserve(32 + body.size());
        CHelper::appendHex32(out, uint16_t(m_command_length));
        CHelper::appendHex32(out, uint32_t(m_command_id));
        CHelper::appendHex32(out, uint32_t(m_command_status));
        CHelper::appendHex32(out, uint32_t(m_sequence_number));
        out += body;
        return out;
    });
}

int32_t CPDUHeader::EncodedLength() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedLength"); }, int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUHeader::EncodedOctetLength() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedOctetLength"); }, int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}

namespace {
QString hex32(uint32_t value)
{
    QString out;
    CHelper::appendHex32(out, value);
    return out;
}
} // namespace

QString CPDUHeader::EncodedCommandLength() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedCommandLength"); }, QString(),
                         [&] { return hex32(uint16_t(m_command_length)); });
}

QString CPDUHeader::EncodedCommandId() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedCommandId"); }, QString(),
                         [&] { return hex32(uint32_t(m_command_id)); });
}

QString CPDUHeader::EncodedCommandStatus() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedCommandStatus"); }, QString(),
                         [&] { return hex32(uint32_t(m_command_status)); });
}

QString CPDUHeader::EncodedSequenceNumber() const
{
    return SmppTrap::run([this] { return sub("Get_EncodedSequenceNumber"); }, QString(),
                         [&] { return hex32(uint32_t(m_sequence_number)); });
}
