#pragma once

#include "smpp/pdu/CPDUBindRespGeneric_TLV.h"

#include <QString>

#include <cstdint>

// The body of bind_transmitter_resp, bind_receiver_resp and bind_transceiver_resp.
class CPDUBindRespGeneric
{
public:
    QString system_id() const { return m_systemId; }
    void setSystem_id(const QString &value) { m_systemId = value; }
    CPDUBindRespGeneric_TLV &PDUBindRespGeneric_TLV() { return m_tlv; }
    const CPDUBindRespGeneric_TLV &PDUBindRespGeneric_TLV() const { return m_tlv; }
    void setPDUBindRespGeneric_TLV(const CPDUBindRespGeneric_TLV &value) { m_tlv = value; }

    // A body whose optional parameters cannot all be read is still read:
    // system_id and the parameters before the fault stay, and
    // tailReadable() tells it.
    QString LoadMessage(const QString &Message, bool *ok = nullptr);
    bool tailReadable() const { return m_tailReadable; }
    QString toString() const; // system_id only
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    QString m_systemId;
    CPDUBindRespGeneric_TLV m_tlv;
    bool m_tailReadable = true;
};
