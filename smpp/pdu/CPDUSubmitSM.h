#pragma once

#include "common/MessageEnums.h"
#include "smpp/SmppEnums.h"
#include "smpp/pdu/CPDUSubmitSM_TLV.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

// The body of submit_sm. The message is either text (its Windows-1252
// octets, with the default-alphabet table for data_coding 0) or byte text
// (its own octets: the UCS-2 form from CHelper::CreateUnicodeString).
class CPDUSubmitSM
{
public:
    using MessageText = std::variant<QString, QByteArray>;

    QString service_type() const { return m_service_type; }
    void setService_type(const QString &v) { m_service_type = v; }
    NumberTons source_addr_ton() const { return m_source_addr_ton; }
    void setSource_addr_ton(NumberTons v) { m_source_addr_ton = v; }
    NumericPlanIndicators source_addr_npi() const { return m_source_addr_npi; }
    void setSource_addr_npi(NumericPlanIndicators v) { m_source_addr_npi = v; }
    QString source_addr() const { return m_source_addr; }
    void setSource_addr(const QString &v) { m_source_addr = v; }
    NumberTons dest_addr_ton() const { return m_dest_addr_ton; }
    void setDest_addr_ton(NumberTons v) { m_dest_addr_ton = v; }
    NumericPlanIndicators dest_addr_npi() const { return m_dest_addr_npi; }
    void setDest_addr_npi(NumericPlanIndicators v) { m_dest_addr_npi = v; }
    QString dest_addresses() const { return m_dest_addresses; }
    void setDest_addresses(const QString &v) { m_dest_addresses = v; }
    int32_t esm_class() const { return m_esm_class; }
    void setEsm_class(int32_t v) { m_esm_class = v; }
    int32_t protocol_id() const { return m_protocol_id; }
    void setProtocol_id(int32_t v) { m_protocol_id = v; }
    Priority priority_flag() const { return m_priority_flag; }
    void setPriority_flag(Priority v) { m_priority_flag = v; }
    QString schedule_delivery_time() const { return m_schedule_delivery_time; }
    void setSchedule_delivery_time(const QString &v) { m_schedule_delivery_time = v; }
    QString validity_period() const { return m_validity_period; }
    void setValidity_period(const QString &v) { m_validity_period = v; }
    int32_t registered_delivery() const { return m_registered_delivery; }
    void setRegistered_delivery(int32_t v) { m_registered_delivery = v; }
    ReplaceIfPresentFlags replace_if_present_flag() const { return m_replace_if_present_flag; }
    void setReplace_if_present_flag(ReplaceIfPresentFlags v) { m_replace_if_present_flag = v; }
    DataCodingTypes data_coding() const { return m_data_coding; }
    void setData_coding(DataCodingTypes v) { m_data_coding = v; }
    int32_t sm_default_msg_id() const { return m_sm_default_msg_id; }
    void setSm_default_msg_id(int32_t v) { m_sm_default_msg_id = v; }
    int32_t sm_length() const { return m_sm_length; }
    void setSm_length(int32_t v) { m_sm_length = v; }
    const MessageText &short_message() const { return m_short_message; }
    void setShort_message(const MessageText &v) { m_short_message = v; }

    CPDUSubmitSM_TLV &PDUSubmitSM_TLV() { return m_tlv; }
    const CPDUSubmitSM_TLV &PDUSubmitSM_TLV() const { return m_tlv; }
    void setPDUSubmitSM_TLV(const CPDUSubmitSM_TLV &value) { m_tlv = value; }
    QString UDH() const { return m_udh; }
    void setUDH(const QString &v) { m_udh = v; }

    // Fills the body for one message or segment (m_sar_msg_ref_num above 0).
    // A used object is reset first. replace_if_present_flag is always 0: an
    // SMSC honouring 1 would replace an undelivered earlier message to the
    // same number, such as the previous segment.
    void CreateMessage(NumberTons SourceAddrTon, NumericPlanIndicators SourceAddrNPI,
                       const QString &SourceAddr, NumberTons DestAddrTon,
                       NumericPlanIndicators DestAddrNPI, const QString &DestAddress,
                       Priority PriorityFlag, const QString &ScheduleDeliveryTime,
                       RegisteredDelivery SMSCAckRequired, DataCodingTypes DataCoding,
                       int32_t SmDefaultMsgId, const MessageText &ShortMessage, int32_t UseTLV,
                       int32_t m_sar_msg_ref_num = 0, int32_t m_sar_total_segments = 0,
                       int32_t m_sar_segment_seqnum = 0);

    // The body as hex text; "" when it cannot be built (a field outside one
    // octet, more than 255 octets of short message, segment values above 255).
    QString toString();
    int32_t EncodedLength();
    int32_t EncodedOctetLength();

    void BuildUDH_Concat(int32_t msg_ref_num, int32_t total_segments, int32_t segment_seqnum);
    QString UDHL();

private:
    void appendConcat(int32_t msg_ref_num, int32_t total_segments, int32_t segment_seqnum);
    QString udhLength() const;
    QString buildBody();

    QString m_service_type;
    NumberTons m_source_addr_ton = NumberTons::tonUNKNOWN;
    NumericPlanIndicators m_source_addr_npi = NumericPlanIndicators::npiUnknown;
    QString m_source_addr;
    NumberTons m_dest_addr_ton = NumberTons::tonUNKNOWN;
    NumericPlanIndicators m_dest_addr_npi = NumericPlanIndicators::npiUnknown;
    QString m_dest_addresses;
    int32_t m_esm_class = 0;
    int32_t m_protocol_id = 0;
    Priority m_priority_flag = Priority::Level0;
    QString m_schedule_delivery_time;
    QString m_validity_period;
    int32_t m_registered_delivery = 0;
    ReplaceIfPresentFlags m_replace_if_present_flag = ReplaceIfPresentFlags::DontReplaceMessage;
    DataCodingTypes m_data_coding = DataCodingTypes::SMSCDefaultAlphabet;
    int32_t m_sm_default_msg_id = 0;
    int32_t m_sm_length = 0;
    MessageText m_short_message;
    CPDUSubmitSM_TLV m_tlv;
    QString m_udh;
    int32_t m_segmentRef = 0;
    int32_t m_segmentTotal = 0;
    int32_t m_segmentNumber = 0;
};
