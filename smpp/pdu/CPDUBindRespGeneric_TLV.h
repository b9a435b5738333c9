#pragma once

#include "smpp/SmppEnums.h"

#include <QString>

#include <cstdint>

// The one optional parameter of a bind response the session uses:
// sc_interface_version (0 until an SMSC value is read).
class CPDUBindRespGeneric_TLV
{
public:
    InterfaceVersions sc_interface_version() const { return m_version; }
    void setSc_interface_version(InterfaceVersions value) { m_version = value; }

    // Reads every parameter of Message; a failing one ends the reading and
    // is reported through *ok.
    QString LoadMessage(const QString &Message, bool *ok = nullptr);
    QString toString() const;
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    InterfaceVersions m_version = static_cast<InterfaceVersions>(0);
};
