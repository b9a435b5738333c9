#include "smpp/pdu/CPDUBindRespGeneric.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/Trap.h"

QString CPDUBindRespGeneric::LoadMessage(const QString &Message, bool *ok)
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_LoadMessage"), QString(), [&] {
        QString text = Message;
        m_tailReadable = true;
        m_systemId = CHelper::OctetToText(CHelper::GetHexString(text, true));
        if (text.isEmpty())
            return text;
        // The SMSC accepted the bind: a tail it wrote wrongly must not undo that.
        bool tlvOk = false;
        text = m_tlv.LoadMessage(text, &tlvOk);
        m_tailReadable = tlvOk;
        return text;
    }, ok);
}

QString CPDUBindRespGeneric::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_Get_toString"), QString(),
                         [&] { return CHelper::TextToOctet(m_systemId, true); });
}

int32_t CPDUBindRespGeneric::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUBindRespGeneric::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}
