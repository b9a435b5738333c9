#pragma once

#include "common/MessageEnums.h"
#include "smpp/SmppEnums.h"

#include <QString>

#include <cstdint>

// The body shared by bind_transmitter, bind_receiver and bind_transceiver;
// the bind kind lives in the header's command_id.
class CPDUBindGeneric
{
public:
    QString m_system_id() const { return m_systemId; }
    void setM_system_id(const QString &value) { m_systemId = value; }
    QString m_password() const { return m_passwordText; }
    void setM_password(const QString &value) { m_passwordText = value; }
    QString m_system_type() const { return m_systemType; }
    void setM_system_type(const QString &value) { m_systemType = value; }
    NumberTons m_addr_ton() const { return m_addrTon; }
    void setM_addr_ton(NumberTons value) { m_addrTon = value; }
    NumericPlanIndicators m_addr_npi() const { return m_addrNpi; }
    void setM_addr_npi(NumericPlanIndicators value) { m_addrNpi = value; }

    void CreateMessage(const QString &SystemId, const QString &password, const QString &systemType,
                       InterfaceVersions InterfaceVersion, NumberTons addrTon,
                       NumericPlanIndicators addrNPI, const QString &addressRange);
    QString LoadMessage(const QString &Message, bool *ok = nullptr);

    // 51 for a stored 0 to 51, 52 for 52, else 0; the body carries the stored value.
    InterfaceVersions interface_version() const;
    QString address_range() const { return m_addressRange; }

    QString toString() const;
    int32_t EncodedOctetLength() const;
    int32_t EncodedLength() const;

private:
    QString m_systemId;
    QString m_passwordText;
    QString m_systemType;
    NumberTons m_addrTon = NumberTons::tonUNKNOWN;
    NumericPlanIndicators m_addrNpi = NumericPlanIndicators::npiUnknown;
    InterfaceVersions m_interfaceVersion = static_cast<InterfaceVersions>(0);
    QString m_addressRange;
};
