#include "smpp/pdu/CPDUDeliverSM_TLV.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/Trap.h"

CPDUDeliverSM_TLV::CPDUDeliverSM_TLV()
    : m_user_message_reference(TLVTags::user_message_reference)
    , m_source_port(TLVTags::source_port)
    , m_destination_port(TLVTags::destination_port)
    , m_sar_msg_ref_num(TLVTags::sar_msg_ref_num)
    , m_sar_total_segments(TLVTags::sar_total_segments)
    , m_sar_segment_seqnum(TLVTags::sar_segment_seqnum)
    , m_user_response_code(TLVTags::user_response_code)
    , m_privacy_indicator(TLVTags::privacy_indicator)
    , m_payload_type(TLVTags::payload_type)
    , m_message_payload(TLVTags::message_payload)
    , m_callback_num(TLVTags::callback_num)
    , m_source_subaddress(TLVTags::source_subaddress)
    , m_dest_subaddress(TLVTags::dest_subaddress)
    , m_language_indicator(TLVTags::language_indicator)
    , m_its_session_info(TLVTags::its_session_info)
    , m_network_error_code(TLVTags::network_error_code)
    , m_message_state(TLVTags::message_state)
    , m_receipted_message_id(TLVTags::receipted_message_id)
{
}

QString CPDUDeliverSM_TLV::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_TLV_Get_toString"), QString(), [&] {
        QString out;
        out += m_user_message_reference.toString(PDU_TYPE::PDU_Integer);
        out += m_source_port.toString(PDU_TYPE::PDU_Integer);
        out += m_destination_port.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_msg_ref_num.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_total_segments.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_segment_seqnum.toString(PDU_TYPE::PDU_Integer);
        out += m_user_response_code.toString(PDU_TYPE::PDU_Integer);
        out += m_privacy_indicator.toString(PDU_TYPE::PDU_Integer);
        out += m_payload_type.toString(PDU_TYPE::PDU_Integer);
        out += m_message_payload.toString(PDU_TYPE::PDU_Octet);
        out += m_callback_num.toString(PDU_TYPE::PDU_Octet);
        out += m_source_subaddress.toString(PDU_TYPE::PDU_Octet);
        out += m_dest_subaddress.toString(PDU_TYPE::PDU_Octet);
        out += m_language_indicator.toString(PDU_TYPE::PDU_Integer);
        out += m_its_session_info.toString(PDU_TYPE::PDU_Octet);
        out += m_network_error_code.toString(PDU_TYPE::PDU_Octet);
        out += m_message_state.toString(PDU_TYPE::PDU_Integer);
        out += m_receipted_message_id.toString(PDU_TYPE::PDU_COctet);
        return out;
    });
}

int32_t CPDUDeliverSM_TLV::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_TLV_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUDeliverSM_TLV::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_TLV_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}

CTLV *CPDUDeliverSM_TLV::fieldFor(int32_t tag)
{
    switch (tag) {
    case int32_t(TLVTags::user_message_reference): return &m_user_message_reference;
    case int32_t(TLVTags::source_port): return &m_source_port;
    case int32_t(TLVTags::destination_port): return &m_destination_port;
    case int32_t(TLVTags::sar_msg_ref_num): return &m_sar_msg_ref_num;
    case int32_t(TLVTags::sar_total_segments): return &m_sar_total_segments;
    case int32_t(TLVTags::sar_segment_seqnum): return &m_sar_segment_seqnum;
    case int32_t(TLVTags::user_response_code): return &m_user_response_code;
    case int32_t(TLVTags::privacy_indicator): return &m_privacy_indicator;
    case int32_t(TLVTags::payload_type): return &m_payload_type;
    case int32_t(TLVTags::message_payload): return &m_message_payload;
    case int32_t(TLVTags::callback_num): return &m_callback_num;
    case int32_t(TLVTags::source_subaddress): return &m_source_subaddress;
    case int32_t(TLVTags::dest_subaddress): return &m_dest_subaddress;
    case int32_t(TLVTags::language_indicator): return &m_language_indicator;
    case int32_t(TLVTags::its_session_info): return &m_its_session_info;
    case int32_t(TLVTags::network_error_code): return &m_network_error_code;
    case int32_t(TLVTags::message_state): return &m_message_state;
    case int32_t(TLVTags::receipted_message_id): return &m_receipted_message_id;
    default: return nullptr;
    }
}

QString CPDUDeliverSM_TLV::LoadMessage(const QString &Message, int32_t Encoding, bool *ok)
{
    return LoadMessage(Message, Encoding, DeliverReadContext::thread(), ok);
}

QString CPDUDeliverSM_TLV::LoadMessage(const QString &Message, int32_t Encoding,
                                       DeliverReadContext &context, bool *ok)
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_TLV_LoadMessage"), QString(), [&] {
        // One pass with a cursor: no parameter copies or cuts the rest of the PDU.
        qsizetype at = 0;
        while (at < Message.size()) {
            const int32_t tag = CHelper::hexField(Message, at, 4);
            const int32_t length = CHelper::hexField(Message, at + 4, 4);
            if (CTLV *field = fieldFor(tag)) {
                bool tlvOk = false;
                const bool payload = tag == int32_t(TLVTags::message_payload);
                field->LoadMessageAt(Message, at, payload ? Encoding : 0, context, &tlvOk);
                if (!tlvOk)
                    throw SmppTrap::AlreadyReported{};
            } else {
                CHelper::hexAt(Message, at, 8 + 2 * length);
                at += 8 + 2 * qsizetype(length);
            }
        }
        return Message.mid(at);
    }, ok);
}
