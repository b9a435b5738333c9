#include "smpp/pdu/CPDUSubmitSM.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/NpiWire.h"
#include "smpp/pdu/Trap.h"

namespace {

int32_t lengthOf(const CPDUSubmitSM::MessageText &text)
{
    return std::visit([](const auto &t) { return int32_t(t.size()); }, text);
}

} // namespace

void CPDUSubmitSM::CreateMessage(NumberTons SourceAddrTon, NumericPlanIndicators SourceAddrNPI,
                                 const QString &SourceAddr, NumberTons DestAddrTon,
                                 NumericPlanIndicators DestAddrNPI, const QString &DestAddress,
                                 Priority PriorityFlag, const QString &ScheduleDeliveryTime,
                                 RegisteredDelivery SMSCAckRequired, DataCodingTypes DataCoding,
                                 int32_t SmDefaultMsgId, const MessageText &ShortMessage,
                                 int32_t UseTLV, int32_t m_sar_msg_ref_num,
                                 int32_t m_sar_total_segments, int32_t m_sar_segment_seqnum)
{
    SmppTrap::run(QStringLiteral("CPDUSubmitSM_CreateMessage"), 0, [&] {
        m_source_addr_ton = SourceAddrTon;
        m_source_addr_npi = SourceAddrNPI;
        m_source_addr = SourceAddr;
        m_dest_addr_ton = DestAddrTon;
        m_dest_addr_npi = DestAddrNPI;
        m_dest_addresses = DestAddress;
        m_priority_flag = PriorityFlag;
        m_schedule_delivery_time = ScheduleDeliveryTime;
        m_data_coding = DataCoding;
        m_sm_default_msg_id = SmDefaultMsgId;
        m_registered_delivery = SMSCAckRequired == RegisteredDelivery::AckRequired ? 1 : 0;
        m_service_type.clear();

        // Nothing of an earlier message may reappear in this body.
        m_udh.clear();
        m_segmentRef = m_segmentTotal = m_segmentNumber = 0;
        m_short_message = QString();
        m_sm_length = 0;
        m_tlv.setMessage_payload(CTLV(TLVTags::message_payload));

        if (m_sar_msg_ref_num > 0) {
            m_segmentRef = m_sar_msg_ref_num;
            m_segmentTotal = m_sar_total_segments;
            m_segmentNumber = m_sar_segment_seqnum;
            m_esm_class = 64;
        } else {
            m_esm_class = 0;
        }
        m_protocol_id = 0;
        m_validity_period.clear();
        m_replace_if_present_flag = ReplaceIfPresentFlags::DontReplaceMessage;

        if (UseTLV != 0) {
            m_sm_length = 0;
            CTLV &payload = m_tlv.message_payload();
            payload.setTag(TLVTags::message_payload);
            payload.setLength(lengthOf(ShortMessage));
            std::visit([&](const auto &t) { payload.setValue(t); }, ShortMessage);
        } else {
            m_short_message = ShortMessage;
            m_sm_length = lengthOf(ShortMessage);
        }
        return 0;
    });
}

void CPDUSubmitSM::appendConcat(int32_t msg_ref_num, int32_t total_segments, int32_t segment_seqnum)
{
    // All three checked before anything is appended.
    const QString part = QStringLiteral("0003") + CHelper::octetHex(msg_ref_num)
        + CHelper::octetHex(total_segments) + CHelper::octetHex(segment_seqnum);
    m_udh += part;
}

QString CPDUSubmitSM::udhLength() const
{
    return m_udh.isEmpty() ? QString() : CHelper::octetHex(int32_t(m_udh.size() / 2));
}

void CPDUSubmitSM::BuildUDH_Concat(int32_t msg_ref_num, int32_t total_segments,
                                   int32_t segment_seqnum)
{
    SmppTrap::run(QStringLiteral("CPDUSubmitSM_BuildUDH_Concat"), 0, [&] {
        appendConcat(msg_ref_num, total_segments, segment_seqnum);
        return 0;
    });
}

QString CPDUSubmitSM::UDHL()
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_UDHL"), QString(), [&] { return udhLength(); });
}

QString CPDUSubmitSM::buildBody()
{
    m_udh.clear();
    if (m_segmentRef > 0) {
        appendConcat(m_segmentRef, m_segmentTotal, m_segmentNumber);
        m_udh = udhLength() + m_udh;
    }

    // One string, appended in wire order.
    QString out;
    out.reserve(64 + 2 * (m_service_type.size() + m_source_addr.size() + m_dest_addresses.size()
                          + m_schedule_delivery_time.size() + m_validity_period.size()
                          + m_udh.size() / 2 + std::visit([](const auto &t) { return t.size(); }, m_short_message)));
    CHelper::appendTextOctets(out, m_service_type, true);
    CHelper::appendOctetHex(out, int32_t(m_source_addr_ton));
    CHelper::appendOctetHex(out, npiToWire(int32_t(m_source_addr_npi)));
    CHelper::appendTextOctets(out, m_source_addr, true);
    CHelper::appendOctetHex(out, int32_t(m_dest_addr_ton));
    CHelper::appendOctetHex(out, npiToWire(int32_t(m_dest_addr_npi)));
    CHelper::appendTextOctets(out, m_dest_addresses, true);
    CHelper::appendOctetHex(out, m_esm_class);
    CHelper::appendOctetHex(out, m_protocol_id);
    CHelper::appendOctetHex(out, int32_t(m_priority_flag));
    CHelper::appendTextOctets(out, m_schedule_delivery_time, true);
    CHelper::appendTextOctets(out, m_validity_period, true);
    CHelper::appendOctetHex(out, m_registered_delivery);
    CHelper::appendOctetHex(out, int32_t(m_replace_if_present_flag));
    CHelper::appendOctetHex(out, int32_t(m_data_coding));
    CHelper::appendOctetHex(out, m_sm_default_msg_id);

    // The default-alphabet table belongs to data_coding 0 alone.
    const bool defaultAlphabet = m_data_coding == DataCodingTypes::SMSCDefaultAlphabet;
    const QString text = std::visit(
        [&](const auto &t) { return CHelper::TextToOctet(t, false, defaultAlphabet); },
        m_short_message);
    // One octet: more than 255 fails here rather than writing a wrong length.
    CHelper::appendOctetHex(out, int32_t((m_udh.size() + text.size()) / 2));
    out += m_udh;
    out += text;
    out += m_tlv.toString();
    return out;
}

QString CPDUSubmitSM::toString()
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_toString"), QString(),
                         [&] { return buildBody(); });
}

int32_t CPDUSubmitSM::EncodedLength()
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUSubmitSM::EncodedOctetLength()
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSM_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}
