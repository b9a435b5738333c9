#include "smpp/pdu/CTLV.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/ReceivedText.h"
#include "smpp/pdu/Trap.h"

#include <algorithm>

namespace {

enum class Kind { Integer, COctet, Octet, Payload, Unknown };

Kind kindOf(int32_t tag)
{
    switch (static_cast<TLVTags>(tag)) {
    case TLVTags::additional_status_info_text:
    case TLVTags::receipted_message_id:
        return Kind::COctet;
    case TLVTags::callback_num:
    case TLVTags::callback_num_atag:
    case TLVTags::dest_subaddress:
    case TLVTags::its_session_info:
    case TLVTags::network_error_code:
    case TLVTags::source_subaddress:
    case TLVTags::ussd_service_op:
        return Kind::Octet;
    case TLVTags::message_payload:
        return Kind::Payload;
    case TLVTags::alert_on_message_delivery:
    case TLVTags::callback_num_pres_ind:
    case TLVTags::delivery_failure_reason:
    case TLVTags::dest_addr_subunit:
    case TLVTags::dest_bearer_type:
    case TLVTags::dest_network_type:
    case TLVTags::dest_telematics_id:
    case TLVTags::destination_port:
    case TLVTags::display_time:
    case TLVTags::dpf_result:
    case TLVTags::its_reply_type:
    case TLVTags::language_indicator:
    case TLVTags::message_state:
    case TLVTags::more_messages_to_send:
    case TLVTags::ms_availability_status:
    case TLVTags::ms_msg_wait_facilities:
    case TLVTags::ms_validity:
    case TLVTags::number_of_messages:
    case TLVTags::payload_type:
    case TLVTags::privacy_indicator:
    case TLVTags::qos_time_to_live:
    case TLVTags::sc_interface_version:
    case TLVTags::sar_msg_ref_num:
    case TLVTags::sar_segment_seqnum:
    case TLVTags::sar_total_segments:
    case TLVTags::set_dpf:
    case TLVTags::sms_signal:
    case TLVTags::source_addr_subunit:
    case TLVTags::source_bearer_type:
    case TLVTags::source_network_type:
    case TLVTags::source_port:
    case TLVTags::source_telematics_id:
    case TLVTags::user_message_reference:
    case TLVTags::user_response_code:
        return Kind::Integer;
    }
    return Kind::Unknown;
}

// The value as an integer for PDU_Integer: callers may set an integer TLV as
// text, so numeric text is read; no value counts as 0, other text is a
// "Type mismatch".
int64_t integerOf(const CTLV::TLVValue &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return 0;
    if (const auto *i = std::get_if<int32_t>(&value))
        return *i;
    const QString s = std::holds_alternative<QString>(value)
        ? std::get<QString>(value)
        : QString::fromLatin1(std::get<QByteArray>(value));
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok);
    if (!ok)
        SmppTrap::fail(13, QStringLiteral("Type mismatch"));
    return v;
}

QString octetsOf(const CTLV::TLVValue &value, bool nullChar)
{
    if (const auto *b = std::get_if<QByteArray>(&value))
        return CHelper::TextToOctet(*b, nullChar);
    if (const auto *s = std::get_if<QString>(&value))
        return CHelper::TextToOctet(*s, nullChar);
    if (const auto *i = std::get_if<int32_t>(&value))
        return CHelper::TextToOctet(QString::number(*i), nullChar);
    return CHelper::TextToOctet(QString(), nullChar);
}

} // namespace

bool CTLV::isKnownTag(int32_t tag)
{
    return kindOf(tag) != Kind::Unknown;
}

QString CTLV::LoadMessage(const QString &Message, int32_t Encoding, bool *ok)
{
    return LoadMessage(Message, Encoding, DeliverReadContext::thread(), ok);
}

QString CTLV::LoadMessage(const QString &Message, int32_t Encoding, DeliverReadContext &context,
                          bool *ok)
{
    return SmppTrap::run(QStringLiteral("CTLV_LoadMessage"), QString(),
                         [&] { return Message.mid(read(Message, 0, Encoding, context)); }, ok);
}

void CTLV::LoadMessageAt(const QString &Message, qsizetype &at, int32_t Encoding, DeliverReadContext &context,
                         bool *ok)
{
    at = SmppTrap::run(QStringLiteral("CTLV_LoadMessage"), at,
                       [&] { return read(Message, at, Encoding, context); }, ok);
}

// Reads the parameter at "at" and returns where the next one starts. The
// failures are those of the field-by-field cutting this stands for.
qsizetype CTLV::read(const QString &Message, qsizetype at, int32_t Encoding, DeliverReadContext &context)
{
    // size digits at at, refused when fewer are left; at moves past them.
    auto take = [&](int size) {
        const QString digits = CHelper::hexAt(Message, at, size);
        at += size;
        return digits;
    };
    m_Tag = static_cast<TLVTags>(CHelper::hexField(Message, at, 4));
    m_Length = CHelper::hexField(Message, at + 4, 4);
    at += 8;
    const Kind kind = kindOf(int32_t(m_Tag));
    if (kind != Kind::Unknown && m_Length < 1)
        return at;
    switch (kind) {
    case Kind::Integer:
        if (m_Length > 4)
            SmppTrap::fail(6, QStringLiteral("Overflow"));
        m_Value = CHelper::HexToDecimal(take(2 * m_Length));
        break;
    case Kind::COctet: {
        // Exactly Length octets; one closing NUL is not part of the text.
        QByteArray bytes = CHelper::bytesOfHex(take(2 * m_Length));
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        m_Value = bytes;
        break;
    }
    case Kind::Octet:
        m_Value = CHelper::bytesOfHex(take(2 * m_Length));
        break;
    case Kind::Payload: {
        const int32_t length = m_Length;
        if (context.udhi) {
            // The header length is peeked: up to two digits, however many are left.
            const int32_t h = CHelper::hexValueOf(QStringView(Message).mid(at, std::min<qsizetype>(2, Message.size() - at)));
            if (h + 1 > length)
                SmppTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
            QString value = take(2 * length);
            ParseConcatUDH(value, context);
            m_Value = receivedText(CHelper::bytesOfHex(value), Encoding);
            break;
        }
        m_Value = receivedText(CHelper::bytesOfHex(take(2 * length)), Encoding);
        break;
    }
    case Kind::Unknown:
        if (m_Length >= 1)
            m_Value = QByteArray();
        take(2 * m_Length);
        break;
    }
    return at;
}

QString CTLV::toString(PDU_TYPE ValueType) const
{
    return SmppTrap::run(QStringLiteral("CTLV_toString"), QString(), [&] {
        if (m_Length <= 0)
            return QString();
        QString out = CHelper::PadHexToLen(CHelper::hexDigits(int32_t(m_Tag)), 4)
            + CHelper::PadHexToLen(CHelper::hexDigits(m_Length), 4);
        switch (ValueType) {
        case PDU_TYPE::PDU_Integer:
            out += CHelper::PadHexToLen(CHelper::hexDigits(integerOf(m_Value)), 2 * m_Length);
            break;
        case PDU_TYPE::PDU_COctet:
            out += octetsOf(m_Value, true);
            break;
        case PDU_TYPE::PDU_Octet:
            out += octetsOf(m_Value, false);
            break;
        }
        return out;
    });
}

int32_t CTLV::EncodedLength(PDU_TYPE ValueType) const
{
    return SmppTrap::run(QStringLiteral("CTLV_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString(ValueType).size()); });
}

int32_t CTLV::EncodedOctetLength(PDU_TYPE ValueType) const
{
    return SmppTrap::run(QStringLiteral("CTLV_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t((toString(ValueType).size() + 1) / 2); });
}
