#include "smpp/pdu/CPDUBindGeneric.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/NpiWire.h"
#include "smpp/pdu/Trap.h"

void CPDUBindGeneric::CreateMessage(const QString &SystemId, const QString &password,
                                    const QString &systemType, InterfaceVersions InterfaceVersion,
                                    NumberTons addrTon, NumericPlanIndicators addrNPI,
                                    const QString &addressRange)
{
    m_systemId = SystemId;
    m_passwordText = password;
    m_systemType = systemType;
    m_interfaceVersion = InterfaceVersion;
    m_addrTon = addrTon;
    m_addrNpi = addrNPI;
    m_addressRange = addressRange;
}

QString CPDUBindGeneric::LoadMessage(const QString &Message, bool *ok)
{
    return SmppTrap::run(QStringLiteral("CPDUBindGeneric_LoadMessage"), QString(), [&] {
        QString text = Message;
        auto cOctet = [&] { return CHelper::OctetToText(CHelper::GetHexString(text, true)); };
        auto octet = [&] { return CHelper::HexToDecimal(CHelper::GetHexInteger(text, 2, true)); };
        m_systemId = cOctet();
        m_passwordText = cOctet();
        m_systemType = cOctet();
        m_interfaceVersion = static_cast<InterfaceVersions>(octet());
        m_addrTon = static_cast<NumberTons>(octet());
        m_addrNpi = static_cast<NumericPlanIndicators>(npiFromWire(octet()));
        m_addressRange = cOctet();
        return text;
    }, ok);
}

InterfaceVersions CPDUBindGeneric::interface_version() const
{
    const auto v = int32_t(m_interfaceVersion);
    if (v >= 0 && v <= 51)
        return InterfaceVersions::SMPP33;
    if (v == 52)
        return InterfaceVersions::SMPP34;
    return static_cast<InterfaceVersions>(0);
}

QString CPDUBindGeneric::toString() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindGeneric_Get_toString"), QString(), [&] {
        return CHelper::TextToOctet(m_systemId, true) + CHelper::TextToOctet(m_passwordText, true)
            + CHelper::TextToOctet(m_systemType, true)
            + CHelper::octetHex(int32_t(m_interfaceVersion)) + CHelper::octetHex(int32_t(m_addrTon))
            + CHelper::octetHex(npiToWire(int32_t(m_addrNpi)))
            + CHelper::TextToOctet(m_addressRange, true);
    });
}

int32_t CPDUBindGeneric::EncodedOctetLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindGeneric_Get_EncodedOctetLength"), int32_t(0),
                         [&] { return int32_t(toString().size() / 2); });
}

int32_t CPDUBindGeneric::EncodedLength() const
{
    return SmppTrap::run(QStringLiteral("CPDUBindGeneric_Get_EncodedLength"), int32_t(0),
                         [&] { return int32_t(toString().size()); });
}
