#include "smpp/pdu/CPDUDeliverSMResp.h"

CPDUDeliverSMResp::CPDUDeliverSMResp()
    : CPDUHeader("CPDUDeliverSMResp")
{
}

QString CPDUDeliverSMResp::encodedBody() const
{
    return QStringLiteral("00");
}

void CPDUDeliverSMResp::afterLoad()
{
    m_message_id.clear();
}
