#include "smpp/pdu/CPDUBindRespGeneric_TLV.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/CTLV.h"
#include "smpp/pdu/Trap.h"

QString CPDUBindRespGeneric_TLV::LoadMessage(const QString &Message, bool *ok)
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_TLV_LoadMessage"), QString(), [&] {
        CTLV tlv;
        DeliverReadContext noUdh;
        qsizetype at = 0; // a cursor: no parameter copies the rest
        while (at < Message.size()) {
            bool tlvOk = false;
            tlv.LoadMessageAt(Message, at, 0, noUdh, &tlvOk);
            if (!tlvOk)
                throw SmppTrap::AlreadyReported{};
            if (tlv.Tag() != TLVTags::sc_interface_version)
                continue;
            if (const auto *v = std::get_if<int32_t>(&tlv.Value())) {
                if (*v >= 0 && *v <= 51)
                    m_version = InterfaceVersions::SMPP33;
                else if (*v == 52)
                    m_version = InterfaceVersions::SMPP34;
            }
        }
        return Message.mid(at);
    }, ok);
}

QString CPDUBindRespGeneric_TLV::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_TLV_Get_toString"), QString(), [&] {
        return int32_t(m_version) > 0 ? CHelper::octetHex(int32_t(m_version)) : QString();
    });
}

int32_t CPDUBindRespGeneric_TLV::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_TLV_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}

int32_t CPDUBindRespGeneric_TLV::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindRespGeneric_TLV_Get_EncodedOctetLength"),
                         int32_t(0), [&] { return int32_t(toString().size() / 2); });
}
