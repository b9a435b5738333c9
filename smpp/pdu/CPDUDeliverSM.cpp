#include "smpp/pdu/CPDUDeliverSM.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/NpiWire.h"
#include "smpp/pdu/Trap.h"

namespace {

// A mandatory C-Octet String must end inside the PDU: reading on from the
// wrong place would misplace every later field.
QString takeCOctet(QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        if (text.at(i) == u'0' && text.at(i + 1) == u'0')
            return CHelper::OctetToText(CHelper::GetHexString(text, true));
    }
    SmppTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
}

int32_t takeOctet(QString &text)
{
    return CHelper::HexToDecimal(CHelper::GetHexInteger(text, 2, true));
}

} // namespace

QString CPDUDeliverSM::LoadMessage(const QString &Message, bool *ok)
{
    QString rest = SmppTrap::run(QStringLiteral("CPDUDeliverSM_LoadMessage"), QString(), [&] {
        QString text = Message;
        m_tailReadable = true;
        m_service_type = takeCOctet(text);
        m_source_addr_ton = static_cast<NumberTons>(takeOctet(text));
        m_source_addr_npi = static_cast<NumericPlanIndicators>(npiFromWire(takeOctet(text)));
        m_source_addr = takeCOctet(text);
        m_dest_addr_ton = static_cast<NumberTons>(takeOctet(text));
        m_dest_addr_npi = static_cast<NumericPlanIndicators>(npiFromWire(takeOctet(text)));
        m_dest_addresses = takeCOctet(text);
        m_esm_class = takeOctet(text);
        ParseMessageClass();
        m_protocol_id = takeOctet(text);
        m_priority_flag = static_cast<Priority>(takeOctet(text));
        m_schedule_delivery_time = takeCOctet(text);
        m_validity_period = takeCOctet(text);
        m_registered_delivery = takeOctet(text);
        m_replace_if_present_flag = static_cast<ReplaceIfPresentFlags>(takeOctet(text));
        m_data_coding = static_cast<DataCodingTypes>(takeOctet(text));
        m_sm_default_msg_id = takeOctet(text);
        m_sm_length = takeOctet(text);

        m_context.concatRefNum = 0;
        m_context.concatTotalSegments = 1;
        m_context.concatSegmentSeqnum = 1;
        QString octets;
        if (m_sm_length > 0 && m_context.udhi) {
            const int32_t h = CHelper::HexToDecimal(CHelper::GetHexInteger(text, 2, false));
            if (h + 1 > m_sm_length)
                SmppTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
            ParseConcatUDH(text, m_context);
            octets = CHelper::GetHexShortMessageString(text, m_sm_length - h - 1, true);
        } else {
            octets = CHelper::GetHexShortMessageString(text, m_sm_length, true);
        }
        m_short_message = CHelper::bytesOfHex(octets);

        // The message is whole once short_message is read; what follows is
        // extra, and the session decides whether the text can be had.
        bool tlvOk = false;
        text = m_tlv.LoadMessage(text, int32_t(m_data_coding), m_context, &tlvOk);
        m_tailReadable = tlvOk;
        return text;
    }, ok);
    // A CTLV read on its own afterwards sees this deliver_sm's values.
    DeliverReadContext::thread() = m_context;
    return rest;
}

void CPDUDeliverSM::ParseMessageClass()
{
    SmppTrap::run(QStringLiteral("CPDUDeliverSM_ParseMessageClass"), 0, [&] {
        m_context.udhi = false;
        const QString bits = CHelper::DecimalToByteString(QString::number(m_esm_class));
        const QStringView features = QStringView(bits).mid(0, 2);
        if (features == u"00") {
            m_message_features = ESMCLASS_SMSCESME_Features::None;
        } else if (features == u"01") {
            m_message_features = ESMCLASS_SMSCESME_Features::UDHISet;
            m_context.udhi = true;
        } else if (features == u"10") {
            m_message_features = ESMCLASS_SMSCESME_Features::ReplyPathSet;
        } else {
            m_message_features = ESMCLASS_SMSCESME_Features::UDHISet_ReplyPathSet;
            m_context.udhi = true;
        }
        const QStringView type = QStringView(bits).mid(2, 4);
        using T = ESMCLASS_SMSCESME_MessageType;
        if (type == u"0000")
            m_message_type = T::NormalMessage;
        else if (type == u"0001")
            m_message_type = T::DeliveryReceipt;
        else if (type == u"0010")
            m_message_type = T::DeliveryAcknowledgement;
        else if (type == u"0100")
            m_message_type = T::DeliveryAcknowledgementUser;
        else if (type == u"0110")
            m_message_type = T::CDMAConversationAbort;
        else if (type == u"1000")
            m_message_type = T::IntermediateDeliveryNotification;
        return 0;
    });
}

QString CPDUDeliverSM::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_Get_toString"), QString(), [&] {
        return CHelper::TextToOctet(m_service_type, true)
            + CHelper::octetHex(int32_t(m_source_addr_ton))
            + CHelper::octetHex(npiToWire(int32_t(m_source_addr_npi)))
            + CHelper::TextToOctet(m_source_addr, true)
            + CHelper::octetHex(int32_t(m_dest_addr_ton))
            + CHelper::octetHex(npiToWire(int32_t(m_dest_addr_npi)))
            + CHelper::TextToOctet(m_dest_addresses, true)
            + CHelper::octetHex(m_esm_class)
            + CHelper::octetHex(m_protocol_id)
            + CHelper::octetHex(int32_t(m_priority_flag))
            + CHelper::TextToOctet(m_schedule_delivery_time, true)
            + CHelper::TextToOctet(m_validity_period, true)
            + CHelper::octetHex(m_registered_delivery)
            + CHelper::octetHex(int32_t(m_replace_if_present_flag))
            + CHelper::octetHex(int32_t(m_data_coding))
            + CHelper::octetHex(m_sm_default_msg_id)
            + CHelper::octetHex(m_sm_length)
            + CHelper::TextToOctet(m_short_message, false);
    });
}

int32_t CPDUDeliverSM::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUDeliverSM::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUDeliverSM_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t((toString().size() + 1) / 2); });
}
