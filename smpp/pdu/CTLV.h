#pragma once

#include "smpp/pdu/DeliverReadContext.h"
#include "smpp/pdu/PduEnums.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

// One optional parameter (tag, length, value) and its hex text.
// Value holds nothing (a new object), an integer, byte text (octet and
// C-Octet parameters), or text (a message_payload read by data_coding, or a
// text given for writing).
class CTLV
{
public:
    using TLVValue = std::variant<std::monostate, int32_t, QByteArray, QString>;

    CTLV() = default;
    explicit CTLV(TLVTags tag) : m_Tag(tag) {}

    TLVTags Tag() const { return m_Tag; }
    void setTag(TLVTags value) { m_Tag = value; }
    int32_t Length() const { return m_Length; }
    void setLength(int32_t value) { m_Length = value; }
    const TLVValue &Value() const { return m_Value; }
    void setValue(const TLVValue &value) { m_Value = value; }

    // Takes one parameter off the front of Message and returns the rest; ""
    // on failure, which *ok reports. Encoding is the data_coding for
    // message_payload. Without a context the thread's deliver_sm values apply.
    QString LoadMessage(const QString &Message, int32_t Encoding = 0, bool *ok = nullptr);
    QString LoadMessage(const QString &Message, int32_t Encoding, DeliverReadContext &context,
                        bool *ok = nullptr);
    // The same read of the parameter starting at "at" in Message, which
    // moves at past it; Message is not copied, so a PDU's parameters are
    // read in one pass. at is left as it was on failure.
    void LoadMessageAt(const QString &Message, qsizetype &at, int32_t Encoding, DeliverReadContext &context,
                       bool *ok = nullptr);

    // The parameter as hex text; "" when Length is 0 or less.
    QString toString(PDU_TYPE ValueType) const;
    int32_t EncodedLength(PDU_TYPE ValueType) const;
    int32_t EncodedOctetLength(PDU_TYPE ValueType) const;

    // Whether the tag is one of TLVTags.
    static bool isKnownTag(int32_t tag);

private:
    qsizetype read(const QString &Message, qsizetype at, int32_t Encoding, DeliverReadContext &context);

    TLVTags m_Tag = static_cast<TLVTags>(0);
    int32_t m_Length = 0;
    TLVValue m_Value;
};
