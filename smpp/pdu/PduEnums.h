#pragma once

#include <cstdint>

// command_id values (SMPP 3.4). Response ids have the top bit set and are
// negative as 32-bit values.
enum class PDU_NAME : int32_t {
    BIND_RECEIVER = 0x00000001,
    BIND_TRANSMITTER = 0x00000002,
    QUERY_SM = 0x00000003,
    SUBMIT_SM = 0x00000004,
    DELIVER_SM = 0x00000005,
    UNBIND = 0x00000006,
    REPLACE_SM = 0x00000007,
    CANCEL_SM = 0x00000008,
    BIND_TRANSCEIVER = 0x00000009,
    OUTBIND = 0x0000000B,
    ENQUIRE_LINK = 0x00000015,
    SUBMIT_MULTI = 0x00000021,
    ALERT_NOTIFICATION = 0x00000102,
    DATA_SM = 0x00000103,
    GENERIC_NACK = static_cast<int32_t>(0x80000000u),
    BIND_RECEIVER_RESP = static_cast<int32_t>(0x80000001u),
    BIND_TRANSMITTER_RESP = static_cast<int32_t>(0x80000002u),
    QUERY_SM_RESP = static_cast<int32_t>(0x80000003u),
    SUBMIT_SM_RESP = static_cast<int32_t>(0x80000004u),
    DELIVER_SM_RESP = static_cast<int32_t>(0x80000005u),
    UNBIND_RESP = static_cast<int32_t>(0x80000006u),
    REPLACE_SM_RESP = static_cast<int32_t>(0x80000007u),
    CANCEL_SM_RESP = static_cast<int32_t>(0x80000008u),
    BIND_TRANSCEIVER_RESP = static_cast<int32_t>(0x80000009u),
    ENQUIRE_LINK_RESP = static_cast<int32_t>(0x80000015u),
    SUBMIT_MULTI_RESP = static_cast<int32_t>(0x80000021u),
    DATA_SM_RESP = static_cast<int32_t>(0x80000103u),
};

// How CTLV::toString writes a value.
enum class PDU_TYPE : int32_t {
    PDU_Integer = 1, // a number of Length octets
    PDU_COctet = 2,  // text followed by a zero octet
    PDU_Octet = 3,   // text alone
};

// Optional parameter tags the library names (SMPP 3.4).
enum class TLVTags : int32_t {
    additional_status_info_text = 0x001D,
    alert_on_message_delivery = 0x130C,
    callback_num_pres_ind = 0x0302,
    callback_num = 0x0381,
    callback_num_atag = 0x0303,
    delivery_failure_reason = 0x0425,
    dest_addr_subunit = 0x0005,
    dest_bearer_type = 0x0007,
    dest_network_type = 0x0006,
    dest_subaddress = 0x0203,
    dest_telematics_id = 0x0008,
    destination_port = 0x020B,
    display_time = 0x1201,
    dpf_result = 0x0420,
    its_reply_type = 0x1380,
    its_session_info = 0x1383,
    language_indicator = 0x020D,
    message_payload = 0x0424,
    message_state = 0x0427,
    more_messages_to_send = 0x0426,
    ms_availability_status = 0x0422,
    ms_msg_wait_facilities = 0x0030,
    ms_validity = 0x1204,
    network_error_code = 0x0423,
    number_of_messages = 0x0304,
    payload_type = 0x0019,
    privacy_indicator = 0x0201,
    qos_time_to_live = 0x0017,
    receipted_message_id = 0x001E,
    sc_interface_version = 0x0210,
    sar_msg_ref_num = 0x020C,
    sar_segment_seqnum = 0x020F,
    sar_total_segments = 0x020E,
    set_dpf = 0x0421,
    sms_signal = 0x1203,
    source_addr_subunit = 0x000D,
    source_bearer_type = 0x000F,
    source_network_type = 0x000E,
    source_port = 0x020A,
    source_subaddress = 0x0202,
    source_telematics_id = 0x0010,
    user_message_reference = 0x0204,
    user_response_code = 0x0205,
    ussd_service_op = 0x0501,
};

enum class DestinationSubunit : int32_t {
    Normal = 0,
    MSDisplay = 1,
    MobileEquipment = 2,
    SmartCard = 3,
    ExternalUnit = 4,
};
