#pragma once

#include "smpp/pdu/CTLV.h"

#include <QString>

#include <cstdint>

// The optional parameters of deliver_sm the library reads; others are
// stepped over. A parameter that occurs twice: the later one wins.
class CPDUDeliverSM_TLV
{
public:
    CPDUDeliverSM_TLV();

    CTLV &user_message_reference() { return m_user_message_reference; }
    const CTLV &user_message_reference() const { return m_user_message_reference; }
    void setUser_message_reference(const CTLV &value) { m_user_message_reference = value; }
    CTLV &source_port() { return m_source_port; }
    const CTLV &source_port() const { return m_source_port; }
    void setSource_port(const CTLV &value) { m_source_port = value; }
    CTLV &destination_port() { return m_destination_port; }
    const CTLV &destination_port() const { return m_destination_port; }
    void setDestination_port(const CTLV &value) { m_destination_port = value; }
    CTLV &sar_msg_ref_num() { return m_sar_msg_ref_num; }
    const CTLV &sar_msg_ref_num() const { return m_sar_msg_ref_num; }
    void setSar_msg_ref_num(const CTLV &value) { m_sar_msg_ref_num = value; }
    CTLV &sar_total_segments() { return m_sar_total_segments; }
    const CTLV &sar_total_segments() const { return m_sar_total_segments; }
    void setSar_total_segments(const CTLV &value) { m_sar_total_segments = value; }
    CTLV &sar_segment_seqnum() { return m_sar_segment_seqnum; }
    const CTLV &sar_segment_seqnum() const { return m_sar_segment_seqnum; }
    void setSar_segment_seqnum(const CTLV &value) { m_sar_segment_seqnum = value; }
    CTLV &user_response_code() { return m_user_response_code; }
    const CTLV &user_response_code() const { return m_user_response_code; }
    void setUser_response_code(const CTLV &value) { m_user_response_code = value; }
    CTLV &privacy_indicator() { return m_privacy_indicator; }
    const CTLV &privacy_indicator() const { return m_privacy_indicator; }
    void setPrivacy_indicator(const CTLV &value) { m_privacy_indicator = value; }
    CTLV &payload_type() { return m_payload_type; }
    const CTLV &payload_type() const { return m_payload_type; }
    void setPayload_type(const CTLV &value) { m_payload_type = value; }
    CTLV &message_payload() { return m_message_payload; }
    const CTLV &message_payload() const { return m_message_payload; }
    void setMessage_payload(const CTLV &value) { m_message_payload = value; }
    CTLV &callback_num() { return m_callback_num; }
    const CTLV &callback_num() const { return m_callback_num; }
    void setCallback_num(const CTLV &value) { m_callback_num = value; }
    CTLV &source_subaddress() { return m_source_subaddress; }
    const CTLV &source_subaddress() const { return m_source_subaddress; }
    void setSource_subaddress(const CTLV &value) { m_source_subaddress = value; }
    CTLV &dest_subaddress() { return m_dest_subaddress; }
    const CTLV &dest_subaddress() const { return m_dest_subaddress; }
    void setDest_subaddress(const CTLV &value) { m_dest_subaddress = value; }
    CTLV &language_indicator() { return m_language_indicator; }
    const CTLV &language_indicator() const { return m_language_indicator; }
    void setLanguage_indicator(const CTLV &value) { m_language_indicator = value; }
    CTLV &its_session_info() { return m_its_session_info; }
    const CTLV &its_session_info() const { return m_its_session_info; }
    void setIts_session_info(const CTLV &value) { m_its_session_info = value; }
    CTLV &network_error_code() { return m_network_error_code; }
    const CTLV &network_error_code() const { return m_network_error_code; }
    void setNetwork_error_code(const CTLV &value) { m_network_error_code = value; }
    CTLV &message_state() { return m_message_state; }
    const CTLV &message_state() const { return m_message_state; }
    void setMessage_state(const CTLV &value) { m_message_state = value; }
    CTLV &receipted_message_id() { return m_receipted_message_id; }
    const CTLV &receipted_message_id() const { return m_receipted_message_id; }
    void setReceipted_message_id(const CTLV &value) { m_receipted_message_id = value; }

    // Reads the parameters of Message; "" when all went well. Encoding is the
    // deliver_sm's data_coding, for message_payload. A failing parameter ends
    // the reading, reported through *ok; what was read before stays.
    QString LoadMessage(const QString &Message, int32_t Encoding = 0, bool *ok = nullptr);
    QString LoadMessage(const QString &Message, int32_t Encoding, DeliverReadContext &context,
                        bool *ok = nullptr);

    QString toString() const;
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    CTLV *fieldFor(int32_t tag);

    CTLV m_user_message_reference;
    CTLV m_source_port;
    CTLV m_destination_port;
    CTLV m_sar_msg_ref_num;
    CTLV m_sar_total_segments;
    CTLV m_sar_segment_seqnum;
    CTLV m_user_response_code;
    CTLV m_privacy_indicator;
    CTLV m_payload_type;
    CTLV m_message_payload;
    CTLV m_callback_num;
    CTLV m_source_subaddress;
    CTLV m_dest_subaddress;
    CTLV m_language_indicator;
    CTLV m_its_session_info;
    CTLV m_network_error_code;
    CTLV m_message_state;
    CTLV m_receipted_message_id;
};
