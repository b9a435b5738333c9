#pragma once

#include "smpp/pdu/CPDUHeader.h"

// deliver_sm_resp: the header and an empty message_id. The message_id field
// is kept but never written: SMPP 3.4 wants it NULL here.
class CPDUDeliverSMResp : public CPDUHeader
{
public:
    CPDUDeliverSMResp();

    QString message_id() const { return m_message_id; }
    void setMessage_id(const QString &value) { m_message_id = value; }

protected:
    QString encodedBody() const override;
    void afterLoad() override;

private:
    QString m_message_id;
};
