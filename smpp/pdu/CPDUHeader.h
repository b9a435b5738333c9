#pragma once

#include "common/ESME.h"
#include "smpp/pdu/PduEnums.h"

#include <QString>

#include <cstdint>

// The 16-octet SMPP header as hex text. Also the whole of the header-only
// PDUs, which differ only in their name (and so their error texts). Every
// member traps its own failures into the session error block.
class CPDUHeader
{
public:
    CPDUHeader();
    virtual ~CPDUHeader() = default;

    int16_t command_length() const { return m_command_length; }
    void setCommand_length(int16_t value) { m_command_length = value; }
    PDU_NAME command_id() const { return m_command_id; }
    void setCommand_id(PDU_NAME value) { m_command_id = value; }
    ESME command_status() const { return m_command_status; }
    void setCommand_status(ESME value) { m_command_status = value; }
    int32_t sequence_number() const { return m_sequence_number; }
    void setSequence_number(int32_t value) { m_sequence_number = value; }

    void CreateMessage(int16_t CommandLength, PDU_NAME CommandID, ESME CommandStatus,
                       int32_t SequenceNumber);

    // Reads the header off the front of Message and returns the text behind
    // it; "" on failure, which *ok reports.
    QString LoadMessage(const QString &Message, bool *ok = nullptr);

    int32_t EncodedLength() const;
    int32_t EncodedOctetLength() const;
    QString toString() const;
    QString EncodedCommandLength() const;
    QString EncodedCommandId() const;
    QString EncodedCommandStatus() const;
    QString EncodedSequenceNumber() const;

protected:
    explicit CPDUHeader(const char *className);

    // What follows the four fields in toString, and what LoadMessage does
    // after them; CPDUDeliverSMResp's message_id lives here.
    virtual QString encodedBody() const { return {}; }
    virtual void afterLoad() {}

private:
    QString sub(const char *member) const;

    const char *m_className;
    int16_t m_command_length = 0;
    PDU_NAME m_command_id = static_cast<PDU_NAME>(0);
    ESME m_command_status = ESME::ESME_ROK;
    int32_t m_sequence_number = 0;
};
