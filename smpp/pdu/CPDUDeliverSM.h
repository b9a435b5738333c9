#pragma once

#include "common/MessageEnums.h"
#include "smpp/SmppEnums.h"
#include "smpp/pdu/CPDUDeliverSM_TLV.h"
#include "smpp/pdu/DeliverReadContext.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The body of deliver_sm with its optional parameters. short_message stays
// byte text whatever data_coding says; receivedText() makes text of it.
class CPDUDeliverSM
{
public:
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
    ESMCLASS_SMSCESME_MessageType message_type() const { return m_message_type; }
    void setMessage_type(ESMCLASS_SMSCESME_MessageType v) { m_message_type = v; }
    ESMCLASS_SMSCESME_Features Message_features() const { return m_message_features; }
    void setMessage_features(ESMCLASS_SMSCESME_Features v) { m_message_features = v; }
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
    QByteArray short_message() const { return m_short_message; }
    void setShort_message(const QByteArray &v) { m_short_message = v; }
    CPDUDeliverSM_TLV &PDUDeliverSM_TLV() { return m_tlv; }
    const CPDUDeliverSM_TLV &PDUDeliverSM_TLV() const { return m_tlv; }
    void setPDUDeliverSM_TLV(const CPDUDeliverSM_TLV &value) { m_tlv = value; }

    // The concatenation values the last LoadMessage read (0, 1, 1 without a
    // concatenation header), whether from short_message or message_payload.
    int32_t concat_msg_ref_num() const { return m_context.concatRefNum; }
    int32_t concat_total_segments() const { return m_context.concatTotalSegments; }
    int32_t concat_segment_seqnum() const { return m_context.concatSegmentSeqnum; }

    // Reads the body and its optional parameters; returns what is left
    // (normally ""). A mandatory C-Octet field without its NUL or a cut
    // before the end of short_message fails, reported through *ok. Optional
    // parameters that cannot all be read do not fail the body: those read
    // before the fault stay, and tailReadable() tells it.
    QString LoadMessage(const QString &Message, bool *ok = nullptr);
    bool tailReadable() const { return m_tailReadable; }

    // Sets message_type and Message_features from esm_class.
    void ParseMessageClass();

    // The mandatory fields as hex text (sm_length from its field, no optional parameters).
    QString toString() const;
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    QString m_service_type;
    NumberTons m_source_addr_ton = NumberTons::tonUNKNOWN;
    NumericPlanIndicators m_source_addr_npi = NumericPlanIndicators::npiUnknown;
    QString m_source_addr;
    NumberTons m_dest_addr_ton = NumberTons::tonUNKNOWN;
    NumericPlanIndicators m_dest_addr_npi = NumericPlanIndicators::npiUnknown;
    QString m_dest_addresses;
    int32_t m_esm_class = 0;
    ESMCLASS_SMSCESME_MessageType m_message_type = ESMCLASS_SMSCESME_MessageType::NormalMessage;
    ESMCLASS_SMSCESME_Features m_message_features = ESMCLASS_SMSCESME_Features::None;
    int32_t m_protocol_id = 0;
    Priority m_priority_flag = Priority::Level0;
    QString m_schedule_delivery_time;
    QString m_validity_period;
    int32_t m_registered_delivery = 0;
    ReplaceIfPresentFlags m_replace_if_present_flag = ReplaceIfPresentFlags::DontReplaceMessage;
    DataCodingTypes m_data_coding = DataCodingTypes::SMSCDefaultAlphabet;
    int32_t m_sm_default_msg_id = 0;
    int32_t m_sm_length = 0;
    QByteArray m_short_message;
    CPDUDeliverSM_TLV m_tlv;
    DeliverReadContext m_context;
    bool m_tailReadable = true;
};
