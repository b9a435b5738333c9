#include "SinkRecorder.h"

#include "smpp/pdu/CPDUDeliverSM_TLV.h"
#include "smpp/pdu/CTLV.h"

#include <gtest/gtest.h>

namespace {

CTLV::TLVValue bytes(const char *s, int n) { return QByteArray(s, n); }

} // namespace

TEST(Tlv, ReadsParametersOneByOne)
{
    struct Case {
        const char *in; int32_t tag; int32_t length; CTLV::TLVValue value; const char *rest;
    };
    const Case cases[] = {
        {"020400020007" "0427000102", 516, 2, int32_t(7), "0427000102"},
        {"0427000102", 1063, 1, int32_t(2), ""},
        // receipted_message_id: exactly Length octets, one closing NUL dropped.
        {"001E000441424300" "0427000102", 30, 4, bytes("ABC", 3), "0427000102"},
        {"001E0003414243", 30, 3, bytes("ABC", 3), ""},
        {"001D000541420043" "00", 29, 5, bytes("AB\0C", 4), ""},
        {"04230003030001" "0427000102", 1059, 3, bytes("\x03\x00\x01", 3), "0427000102"},
        {"02100001FF", 528, 1, int32_t(255), ""},
        {"020C000480000000", 524, 4, int32_t(-2147483647 - 1), ""},
        // An unknown tag is stepped over and leaves an empty text.
        {"140100020102" "0427000102", 0x1401, 2, QByteArray(), "0427000102"},
        {"04240005" "68656C6C6F", 1060, 5, QStringLiteral("hello"), ""},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CTLV tlv;
        DeliverReadContext context;
        bool ok = false;
        EXPECT_EQ(tlv.LoadMessage(QLatin1String(c.in), 0, context, &ok), QLatin1String(c.rest)) << c.in;
        EXPECT_TRUE(ok) << c.in;
        EXPECT_EQ(int32_t(tlv.Tag()), c.tag) << c.in;
        EXPECT_EQ(tlv.Length(), c.length) << c.in;
        EXPECT_EQ(tlv.Value(), c.value) << c.in;
        EXPECT_TRUE(sink.texts.isEmpty()) << c.in;
    }
}

TEST(Tlv, ZeroLengthOfAKnownTagKeepsTheValue)
{
    CTLV tlv;
    tlv.setValue(int32_t(5));
    EXPECT_EQ(tlv.LoadMessage(QStringLiteral("130C0000" "0427000102")), QStringLiteral("0427000102"));
    EXPECT_EQ(tlv.Tag(), TLVTags::alert_on_message_delivery);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(int32_t(5)));

    CTLV fresh;
    fresh.LoadMessage(QStringLiteral("130C0000"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(fresh.Value()));
}

TEST(Tlv, MessagePayloadByCodingAndHeader)
{
    CTLV tlv;
    DeliverReadContext plain;
    tlv.LoadMessage(QStringLiteral("0424000400480069"), 8, plain);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    tlv.LoadMessage(QStringLiteral("0424000400480069"), 24, plain);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    tlv.LoadMessage(QStringLiteral("042400024869"), 0, plain);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    tlv.LoadMessage(QStringLiteral("04240001" "80"), 0, plain);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QString::fromUtf8("\u20AC")));

    DeliverReadContext udh;
    udh.udhi = true;
    bool ok = false;
    EXPECT_EQ(tlv.LoadMessage(QStringLiteral("04240008" "0500030903024869"), 0, udh, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    EXPECT_EQ(udh.concatRefNum, 9);
    EXPECT_EQ(udh.concatTotalSegments, 3);
    EXPECT_EQ(udh.concatSegmentSeqnum, 2);
}

TEST(Tlv, StandaloneReadUsesTheThreadsDeliverValues)
{
    DeliverReadContext::thread() = DeliverReadContext{};
    DeliverReadContext::thread().udhi = true;
    CTLV tlv;
    tlv.LoadMessage(QStringLiteral("04240008" "0500030903024869"));
    EXPECT_EQ(tlv.Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    EXPECT_EQ(DeliverReadContext::thread().concatRefNum, 9);
    DeliverReadContext::thread() = DeliverReadContext{};
}

TEST(Tlv, FailuresAreReported)
{
    const char *cases[] = {
        "001E0004414243",     // value past the end
        "0424000548",         // payload past the end
        "0204",               // no length
        "020400020X07",       // not hex
        "02040005000000000001", // integer over four octets
        "14010003AABB",       // unknown tag past the end
        "",
    };
    for (const char *in : cases) {
        SinkRecorder sink;
        CTLV tlv;
        bool ok = true;
        EXPECT_EQ(tlv.LoadMessage(QLatin1String(in), 0, &ok), QString()) << in;
        EXPECT_FALSE(ok) << in;
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Error occured. Sub: CTLV_LoadMessage()")}) << in;
    }
}

TEST(Tlv, ToStringByValueType)
{
    struct Case { int32_t tag; int32_t length; CTLV::TLVValue value; PDU_TYPE type; const char *hex; };
    const Case cases[] = {
        {524, 2, int32_t(300), PDU_TYPE::PDU_Integer, "020C0002012C"},
        {30, 4, QStringLiteral("ABC"), PDU_TYPE::PDU_COctet, "001E000441424300"},
        {30, 0, QStringLiteral("ABC"), PDU_TYPE::PDU_COctet, ""},
        {30, -1, QStringLiteral("ABC"), PDU_TYPE::PDU_COctet, ""},
        {1060, 3, QByteArray("abc"), PDU_TYPE::PDU_Octet, "04240003616263"},
        {1060, 9, QByteArray("abc"), PDU_TYPE::PDU_Octet, "04240009616263"}, // Length as set
        {1060, 2, QByteArray("\x04\x24", 2), PDU_TYPE::PDU_Octet, "042400020424"},
        {516, 2, CTLV::TLVValue(), PDU_TYPE::PDU_Integer, "020400020000"},
        {516, 2, int32_t(7), static_cast<PDU_TYPE>(9), "02040002"},
    };
    for (const Case &c : cases) {
        CTLV tlv(static_cast<TLVTags>(c.tag));
        tlv.setLength(c.length);
        tlv.setValue(c.value);
        EXPECT_EQ(tlv.toString(c.type), QLatin1String(c.hex)) << c.hex;
        EXPECT_EQ(tlv.EncodedLength(c.type), int32_t(qstrlen(c.hex))) << c.hex;
        EXPECT_EQ(tlv.EncodedOctetLength(c.type), int32_t(qstrlen(c.hex) / 2)) << c.hex;
    }

    SinkRecorder sink;
    CTLV tooBig(TLVTags::sar_msg_ref_num);
    tooBig.setLength(1);
    tooBig.setValue(int32_t(300));
    EXPECT_EQ(tooBig.toString(PDU_TYPE::PDU_Integer), QString());
    CTLV tooLong(TLVTags::message_payload);
    tooLong.setLength(65536);
    EXPECT_EQ(tooLong.toString(PDU_TYPE::PDU_Octet), QString());
    EXPECT_EQ(sink.texts, QStringList(2, QStringLiteral("Error occured. Sub: CTLV_toString()")));
}

TEST(DeliverTlv, ReadsTheKnownSetAndStepsOverTheRest)
{
    CPDUDeliverSM_TLV set;
    bool ok = false;
    EXPECT_EQ(set.LoadMessage(QStringLiteral("0427000102" "001E000441424300"), 0, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(set.message_state().Value(), CTLV::TLVValue(int32_t(2)));
    EXPECT_EQ(set.receipted_message_id().Value(), CTLV::TLVValue(QByteArray("ABC")));

    CPDUDeliverSM_TLV other;
    EXPECT_EQ(other.LoadMessage(QStringLiteral("14010003AABBCC" "04240002" "4869" "0423000303000104270001FF")),
              QString());
    EXPECT_EQ(other.message_payload().Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    EXPECT_EQ(other.network_error_code().Value(), CTLV::TLVValue(QByteArray("\x03\x00\x01", 3)));
    EXPECT_EQ(other.message_state().Value(), CTLV::TLVValue(int32_t(255)));

    // Known to TLVTags but not kept by the set: dropped.
    CPDUDeliverSM_TLV dropped;
    EXPECT_EQ(dropped.LoadMessage(QStringLiteral("0210000134" "0427000105")), QString());
    EXPECT_EQ(dropped.message_state().Value(), CTLV::TLVValue(int32_t(5)));

    CPDUDeliverSM_TLV empty;
    EXPECT_EQ(empty.LoadMessage(QString(), 0, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(empty.toString(), QString());
}

TEST(DeliverTlv, PayloadByCodingAndLaterDuplicateWins)
{
    CPDUDeliverSM_TLV set;
    set.LoadMessage(QStringLiteral("0424000400480069"), 8);
    EXPECT_EQ(set.message_payload().Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    set.LoadMessage(QStringLiteral("0424000400480069"), 0);
    EXPECT_EQ(set.message_payload().Value(), CTLV::TLVValue(QString::fromLatin1("\0H\0i", 4)));

    CPDUDeliverSM_TLV twice;
    twice.LoadMessage(QStringLiteral("0427000102" "0427000107" "04270000"));
    EXPECT_EQ(twice.message_state().Value(), CTLV::TLVValue(int32_t(7)));
    EXPECT_EQ(twice.message_state().Length(), 0);
}

TEST(DeliverTlv, FailuresKeepWhatWasRead)
{
    struct Case { const char *in; const char *text; };
    const Case cases[] = {
        {"0427000102" "0204", "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()"},
        {"0427000102" "14010009AABB", "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()"},
        {"0427000102" "ZZZZ0001", "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()"},
        {"0427000102" "001E000541", "Error occured. Sub: CTLV_LoadMessage()"},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUDeliverSM_TLV set;
        bool ok = true;
        EXPECT_EQ(set.LoadMessage(QLatin1String(c.in), 0, &ok), QString()) << c.in;
        EXPECT_FALSE(ok) << c.in;
        EXPECT_EQ(set.message_state().Value(), CTLV::TLVValue(int32_t(2))) << c.in;
        EXPECT_EQ(sink.texts, QStringList{QLatin1String(c.text)}) << c.in;
    }
}

TEST(DeliverTlv, ToStringInTableOrder)
{
    CPDUDeliverSM_TLV set;
    set.receipted_message_id().setLength(4);
    set.receipted_message_id().setValue(QByteArray("ABC"));
    set.message_state().setLength(1);
    set.message_state().setValue(int32_t(2));
    EXPECT_EQ(set.toString(), QStringLiteral("0427000102" "001E000441424300"));
    EXPECT_EQ(set.EncodedOctetLength(), 13);
}

// A long list read with the cursor: each parameter lands where it belongs,
// the cursor stops exactly past the last one, and a failure leaves it alone.
TEST(DeliverTlv, LongListsAreReadInOnePass)
{
    QString list;
    for (int i = 0; i < 2000; ++i)
        list += QStringLiteral("14010002%1").arg(i % 256, 4, 16, QLatin1Char('0')).toUpper(); // unknown tags
    list += QStringLiteral("0427000102") + QStringLiteral("04240002" "4869");
    for (int i = 0; i < 2000; ++i)
        list += QStringLiteral("0427000107");
    CPDUDeliverSM_TLV set;
    bool ok = false;
    EXPECT_EQ(set.LoadMessage(list, 0, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(set.message_payload().Value(), CTLV::TLVValue(QStringLiteral("Hi")));
    EXPECT_EQ(set.message_state().Value(), CTLV::TLVValue(int32_t(7)));

    const QString two = QStringLiteral("0427000102" "001E000441424300");
    const struct { qsizetype at; bool ok; qsizetype after; } cases[] = {
        {0, true, 10}, {10, true, two.size()}, {12, false, 12}, {two.size() - 4, false, two.size() - 4}};
    for (const auto &c : cases) {
        SinkRecorder sink;
        CTLV tlv;
        DeliverReadContext context;
        qsizetype at = c.at;
        bool read = !c.ok;
        tlv.LoadMessageAt(two, at, 0, context, &read);
        EXPECT_EQ(read, c.ok) << c.at;
        EXPECT_EQ(at, c.after) << c.at;
        EXPECT_EQ(sink.texts.isEmpty(), c.ok) << c.at;
    }
}
