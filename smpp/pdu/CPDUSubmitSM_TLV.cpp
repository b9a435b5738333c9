#include "smpp/pdu/CPDUSubmitSM_TLV.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/Trap.h"

CPDUSubmitSM_TLV::CPDUSubmitSM_TLV()
    : m_user_message_reference(TLVTags::user_message_reference)
    , m_source_port(TLVTags::source_port)
    , m_source_addr_subunit(TLVTags::source_addr_subunit)
    , m_destination_port(TLVTags::destination_port)
    , m_dest_addr_subunit(TLVTags::dest_addr_subunit)
    , m_sar_msg_ref_num(TLVTags::sar_msg_ref_num)
    , m_sar_total_segments(TLVTags::sar_total_segments)
    , m_sar_segment_seqnum(TLVTags::sar_segment_seqnum)
    , m_more_messages_to_send(TLVTags::more_messages_to_send)
    , m_payload_type(TLVTags::payload_type)
    , m_message_payload(TLVTags::message_payload)
    , m_privacy_indicator(TLVTags::privacy_indicator)
    , m_callback_num(TLVTags::callback_num)
    , m_callback_num_pres_ind(TLVTags::callback_num_pres_ind)
    , m_callback_num_atag(TLVTags::callback_num_atag)
    , m_source_subaddress(TLVTags::source_subaddress)
    , m_dest_subaddress(TLVTags::dest_subaddress)
    , m_user_response_code(TLVTags::user_response_code)
    , m_display_time(TLVTags::display_time)
    , m_sms_signal(TLVTags::sms_signal)
    , m_ms_validity(TLVTags::ms_validity)
    , m_ms_msg_wait_facilities(TLVTags::ms_msg_wait_facilities)
    , m_number_of_messages(TLVTags::number_of_messages)
    , m_alert_on_message_delivery(TLVTags::alert_on_message_delivery)
    , m_language_indicator(TLVTags::language_indicator)
    , m_its_reply_type(TLVTags::its_reply_type)
    , m_its_session_info(TLVTags::its_session_info)
    , m_ussd_service_op(TLVTags::ussd_service_op)
{
}

QString CPDUSubmitSM_TLV::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_toString"), QString(), [&] {
        QString out;
        out += m_user_message_reference.toString(PDU_TYPE::PDU_Integer);
        out += m_source_port.toString(PDU_TYPE::PDU_Integer);
        out += m_source_addr_subunit.toString(PDU_TYPE::PDU_Integer);
        out += m_destination_port.toString(PDU_TYPE::PDU_Integer);
        out += m_dest_addr_subunit.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_msg_ref_num.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_total_segments.toString(PDU_TYPE::PDU_Integer);
        out += m_sar_segment_seqnum.toString(PDU_TYPE::PDU_Integer);
        out += m_more_messages_to_send.toString(PDU_TYPE::PDU_Integer);
        out += m_payload_type.toString(PDU_TYPE::PDU_Integer);
        out += m_message_payload.toString(PDU_TYPE::PDU_Octet);
        out += m_privacy_indicator.toString(PDU_TYPE::PDU_Integer);
        out += m_callback_num.toString(PDU_TYPE::PDU_Octet);
        out += m_callback_num_pres_ind.toString(PDU_TYPE::PDU_Integer);
        out += m_callback_num_atag.toString(PDU_TYPE::PDU_Octet);
        out += m_source_subaddress.toString(PDU_TYPE::PDU_Octet);
        out += m_dest_subaddress.toString(PDU_TYPE::PDU_Octet);
        out += m_user_response_code.toString(PDU_TYPE::PDU_Integer);
        out += m_display_time.toString(PDU_TYPE::PDU_Integer);
        out += m_sms_signal.toString(PDU_TYPE::PDU_Integer);
        out += m_ms_validity.toString(PDU_TYPE::PDU_Integer);
        out += m_ms_msg_wait_facilities.toString(PDU_TYPE::PDU_Integer);
        out += m_number_of_messages.toString(PDU_TYPE::PDU_Integer);
        out += m_alert_on_message_delivery.toString(PDU_TYPE::PDU_Integer);
        out += m_language_indicator.toString(PDU_TYPE::PDU_Integer);
        out += m_its_reply_type.toString(PDU_TYPE::PDU_Integer);
        out += m_its_session_info.toString(PDU_TYPE::PDU_Octet);
        out += m_ussd_service_op.toString(PDU_TYPE::PDU_Octet);
        return out;
    });
}

int32_t CPDUSubmitSM_TLV::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUSubmitSM_TLV::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}
