#pragma once

#include <QString>

#include <cstdint>

// The body of submit_sm_resp: the SMSC's message_id.
class CPDUSubmitSMResp
{
public:
    QString message_id() const { return m_message_id; }
    void setMessage_id(const QString &value) { m_message_id = value; }

    // A body without a NUL gives an empty message_id and comes back whole.
    QString LoadMessage(const QString &Message, bool *ok = nullptr);
    QString toString() const;
    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;

private:
    QString m_message_id;
};
