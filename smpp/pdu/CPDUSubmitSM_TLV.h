#pragma once

#include "smpp/pdu/CTLV.h"

#include <QString>

#include <cstdint>

// The optional parameters of submit_sm, written in this order when their
// Length is above 0.
class CPDUSubmitSM_TLV
{
public:
    CPDUSubmitSM_TLV();

    CTLV &user_message_reference() { return m_user_message_reference; }
    const CTLV &user_message_reference() const { return m_user_message_reference; }
    void setUser_message_reference(const CTLV &value) { m_user_message_reference = value; }
    CTLV &source_port() { return m_source_port; }
    const CTLV &source_port() const { return m_source_port; }
    void setSource_port(const CTLV &value) { m_source_port = value; }
    CTLV &source_addr_subunit() { return m_source_addr_subunit; }
    const CTLV &source_addr_subunit() const { return m_source_addr_subunit; }
    void setSource_addr_subunit(const CTLV &value) { m_source_addr_subunit = value; }
    CTLV &destination_port() { return m_destination_port; }
    const CTLV &destination_port() const { return m_destination_port; }
    void setDestination_port(const CTLV &value) { m_destination_port = value; }
    CTLV &dest_addr_subunit() { return m_dest_addr_subunit; }
    const CTLV &dest_addr_subunit() const { return m_dest_addr_subunit; }
    void setDest_addr_subunit(const CTLV &value) { m_dest_addr_subunit = value; }
    CTLV &sar_msg_ref_num() { return m_sar_msg_ref_num; }
    const CTLV &sar_msg_ref_num() const { return m_sar_msg_ref_num; }
    void setSar_msg_ref_num(const CTLV &value) { m_sar_msg_ref_num = value; }
    CTLV &sar_total_segments() { return m_sar_total_segments; }
    const CTLV &sar_total_segments() const { return m_sar_total_segments; }
    void setSar_total_segments(const CTLV &value) { m_sar_total_segments = value; }
    CTLV &sar_segment_seqnum() { return m_sar_segment_seqnum; }
    const CTLV &sar_segment_seqnum() const { return m_sar_segment_seqnum; }
    void setSar_segment_seqnum(const CTLV &value) { m_sar_segment_seqnum = value; }
    CTLV &more_messages_to_send() { return m_more_messages_to_send; }
    const CTLV &more_messages_to_send() const { return m_more_messages_to_send; }
    void setMore_messages_to_send(const CTLV &value) { m_more_messages_to_send = value; }
    CTLV &payload_type() { return m_payload_type; }
    const CTLV &payload_type() const { return m_payload_type; }
    void setPayload_type(const CTLV &value) { m_payload_type = value; }
    CTLV &message_payload() { return m_message_payload; }
    const CTLV &message_payload() const { return m_message_payload; }
    void setMessage_payload(const CTLV &value) { m_message_payload = value; }
    CTLV &privacy_indicator() { return m_privacy_indicator; }
    const CTLV &privacy_indicator() const { return m_privacy_indicator; }
    void setPrivacy_indicator(const CTLV &value) { m_privacy_indicator = value; }
    CTLV &callback_num() { return m_callback_num; }
    const CTLV &callback_num() const { return m_callback_num; }
    void setCallback_num(const CTLV &value) { m_callback_num = value; }
    CTLV &callback_num_pres_ind() { return m_callback_num_pres_ind; }
    const CTLV &callback_num_pres_ind() const { return m_callback_num_pres_ind; }
    void setCallback_num_pres_ind(const CTLV &value) { m_callback_num_pres_ind = value; }
    CTLV &callback_num_atag() { return m_callback_num_atag; }
    const CTLV &callback_num_atag() const { return m_callback_num_atag; }
    void setCallback_num_atag(const CTLV &value) { m_callback_num_atag = value; }
    CTLV &source_subaddress() { return m_source_subaddress; }
    const CTLV &source_subaddress() const { return m_source_subaddress; }
    void setSource_subaddress(const CTLV &value) { m_source_subaddress = value; }
    CTLV &dest_subaddress() { return m_dest_subaddress; }
    const CTLV &dest_subaddress() const { return m_dest_subaddress; }
    void setDest_subaddress(const CTLV &value) { m_dest_subaddress = value; }
    CTLV &user_response_code() { return m_user_response_code; }
    const CTLV &user_response_code() const { return m_user_response_code; }
    void setUser_response_code(const CTLV &value) { m_user_response_code = value; }
    CTLV &display_time() { return m_display_time; }
    const CTLV &display_time() const { return m_display_time; }
    void setDisplay_time(const CTLV &value) { m_display_time = value; }
    CTLV &sms_signal() { return m_sms_signal; }
    const CTLV &sms_signal() const { return m_sms_signal; }
    void setSms_signal(const CTLV &value) { m_sms_signal = value; }
    CTLV &ms_validity() { return m_ms_validity; }
    const CTLV &ms_validity() const { return m_ms_validity; }
    void setMs_validity(const CTLV &value) { m_ms_validity = value; }
    CTLV &ms_msg_wait_facilities() { return m_ms_msg_wait_facilities; }
    const CTLV &ms_msg_wait_facilities() const { return m_ms_msg_wait_facilities; }
    void setMs_msg_wait_facilities(const CTLV &value) { m_ms_msg_wait_facilities = value; }
    CTLV &number_of_messages() { return m_number_of_messages; }
    const CTLV &number_of_messages() const { return m_number_of_messages; }
    void setNumber_of_messages(const CTLV &value) { m_number_of_messages = value; }
    CTLV &alert_on_message_delivery() { return m_alert_on_message_delivery; }
    const CTLV &alert_on_message_delivery() const { return m_alert_on_message_delivery; }
    void setAlert_on_message_delivery(const CTLV &value) { m_alert_on_message_delivery = value; }
    CTLV &language_indicator() { return m_language_indicator; }
    const CTLV &language_indicator() const { return m_language_indicator; }
    void setLanguage_indicator(const CTLV &value) { m_language_indicator = value; }
    CTLV &its_reply_type() { return m_its_reply_type; }
    const CTLV &its_reply_type() const { return m_its_reply_type; }
    void setIts_reply_type(const CTLV &value) { m_its_reply_type = value; }
    CTLV &its_session_info() { return m_its_session_info; }
    const CTLV &its_session_info() const { return m_its_session_info; }
    void setIts_session_info(const CTLV &value) { m_its_session_info = value; }
    CTLV &ussd_service_op() { return m_ussd_service_op; }
    const CTLV &ussd_service_op() const { return m_ussd_service_op; }
    void setUssd_service_op(const CTLV &value) { m_ussd_service_op = value; }

    QString toString() const;
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    CTLV m_user_message_reference;
    CTLV m_source_port;
    CTLV m_source_addr_subunit;
    CTLV m_destination_port;
    CTLV m_dest_addr_subunit;
    CTLV m_sar_msg_ref_num;
    CTLV m_sar_total_segments;
    CTLV m_sar_segment_seqnum;
    CTLV m_more_messages_to_send;
    CTLV m_payload_type;
    CTLV m_message_payload;
    CTLV m_privacy_indicator;
    CTLV m_callback_num;
    CTLV m_callback_num_pres_ind;
    CTLV m_callback_num_atag;
    CTLV m_source_subaddress;
    CTLV m_dest_subaddress;
    CTLV m_user_response_code;
    CTLV m_display_time;
    CTLV m_sms_signal;
    CTLV m_ms_validity;
    CTLV m_ms_msg_wait_facilities;
    CTLV m_number_of_messages;
    CTLV m_alert_on_message_delivery;
    CTLV m_language_indicator;
    CTLV m_its_reply_type;
    CTLV m_its_session_info;
    CTLV m_ussd_service_op;
};
