#include "smpp/pdu/CPDUSubmitSMResp.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/Trap.h"

QString CPDUSubmitSMResp::LoadMessage(const QString &Message, bool *ok)
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSMResp_LoadMessage"), QString(), [&] {
        QString text = Message;
        m_message_id = CHelper::OctetToText(CHelper::GetHexString(text, true));
        return text;
    }, ok);
}

QString CPDUSubmitSMResp::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSMResp_Get_toString"), QString(),
                         [&] { return CHelper::TextToOctet(m_message_id, true); });
}

int32_t CPDUSubmitSMResp::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSMResp_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUSubmitSMResp::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUSubmitSMResp_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}
