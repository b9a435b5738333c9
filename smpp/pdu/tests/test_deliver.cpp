#include "SinkRecorder.h"

#include "smpp/pdu/CPDUDeliverSM.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/ReceivedText.h"

#include <gtest/gtest.h>

namespace {

// Header off, body into a fresh deliver_sm.
struct Read {
    CPDUHeader header;
    CPDUDeliverSM body;
    bool ok = false;
    QString rest;
    explicit Read(const QString &pdu) { rest = body.LoadMessage(header.LoadMessage(pdu), &ok); }
};

const QString kMoWithHeader = QStringLiteral(
    "000000340000000500000000000000070001013938370001013132333435004000000000000000000B0500032A030268656C6C6F");
const QString kPayloadOnly = QStringLiteral(
    "00000032000000050000000000000008000101393837000101313233343500000000000000000000000424000568656C6C6F");
const QString kUcs2 = QStringLiteral(
    "0000002D0000000500000000000000090001013938370001013132333435000000000000000008000400480069");
const QString kReceipt = QStringLiteral(
    "0000008E00000005000000000000002A0001013938370001013132333435000400000000000000006569643A61623132"
    "207375623A30303120646C7672643A303031207375626D697420646174653A3234303133313134303520646F6E652064"
    "6174653A3234303133313134303620737461743A44454C49565244206572723A30303020746578743A48656C6C6F");

} // namespace

TEST(DeliverSm, MessageClass)
{
    using T = ESMCLASS_SMSCESME_MessageType;
    using F = ESMCLASS_SMSCESME_Features;
    struct Case { int32_t esm; T type; F features; };
    const Case cases[] = {
        {0x04, T::DeliveryReceipt, F::None},
        {0x40, T::NormalMessage, F::UDHISet},
        {0x0C, T::NormalMessage, F::None},
        {0x08, T::DeliveryAcknowledgement, F::None},
        {0x10, T::DeliveryAcknowledgementUser, F::None},
        {0x18, T::CDMAConversationAbort, F::None},
        {0x20, T::IntermediateDeliveryNotification, F::None},
        {0x80, T::NormalMessage, F::ReplyPathSet},
        {0xC4, T::DeliveryReceipt, F::UDHISet_ReplyPathSet},
        {0x07, T::DeliveryReceipt, F::None}, // bits 1-0 not looked at
    };
    for (const Case &c : cases) {
        CPDUDeliverSM pdu;
        pdu.setEsm_class(c.esm);
        pdu.ParseMessageClass();
        EXPECT_EQ(pdu.message_type(), c.type) << c.esm;
        EXPECT_EQ(pdu.Message_features(), c.features) << c.esm;
    }
    // A pattern the table lacks leaves the type as it was.
    CPDUDeliverSM pdu;
    pdu.setMessage_type(T::DeliveryReceipt);
    pdu.setEsm_class(0x0C);
    pdu.ParseMessageClass();
    EXPECT_EQ(pdu.message_type(), T::DeliveryReceipt);
}

TEST(DeliverSm, MobileOriginatedWithConcatenationHeader)
{
    Read r(kMoWithHeader);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rest, QString());
    EXPECT_EQ(r.header.command_id(), PDU_NAME::DELIVER_SM);
    EXPECT_EQ(r.header.sequence_number(), 7);
    EXPECT_EQ(r.body.source_addr(), QStringLiteral("987"));
    EXPECT_EQ(r.body.dest_addresses(), QStringLiteral("12345"));
    EXPECT_EQ(r.body.source_addr_ton(), NumberTons::tonInternational);
    EXPECT_EQ(r.body.Message_features(), ESMCLASS_SMSCESME_Features::UDHISet);
    EXPECT_EQ(r.body.sm_length(), 11);
    EXPECT_EQ(r.body.short_message(), QByteArray("hello"));
    EXPECT_EQ(r.body.concat_msg_ref_num(), 42);
    EXPECT_EQ(r.body.concat_total_segments(), 3);
    EXPECT_EQ(r.body.concat_segment_seqnum(), 2);

    // The same object read again resets the values before its header.
    bool ok = false;
    r.body.LoadMessage(Read(kUcs2).header.LoadMessage(kUcs2), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.body.concat_msg_ref_num(), 0);
    EXPECT_EQ(r.body.concat_total_segments(), 1);
    EXPECT_EQ(r.body.concat_segment_seqnum(), 1);
}

TEST(DeliverSm, ConcatenationElementWhereverItStands)
{
    struct Case {
        const char *name;
        const char *smLength;
        const char *header;
        bool ok;
        int32_t ref;
        int32_t total;
        int32_t seq;
    };
    const Case cases[] = {
        {"8-bit reference first", "0B", "05" "00032A0302", true, 42, 3, 2},
        {"16-bit reference first", "0C", "06" "0804ABCD0201", true, 0xABCD, 2, 1},
        {"16-bit after a port element", "12", "0C" "05040B8423F0" "0804012C0302", true, 300, 3, 2},
        {"no concatenation element", "0C", "06" "05040B8423F0", true, 0, 1, 1},
        {"header longer than the message", "06", "06" "0804ABCD0201", false, 0, 1, 1},
    };
    const QString fields = QStringLiteral("000101393837000101313233343500400000000000000000");
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUDeliverSM pdu;
        bool ok = !c.ok;
        pdu.LoadMessage(fields + QLatin1String(c.smLength) + QLatin1String(c.header)
                            + QStringLiteral("68656C6C6F"), &ok);
        ASSERT_EQ(ok, c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(pdu.short_message(), QByteArray("hello")) << c.name;
        EXPECT_EQ(pdu.concat_msg_ref_num(), c.ref) << c.name;
        EXPECT_EQ(pdu.concat_total_segments(), c.total) << c.name;
        EXPECT_EQ(pdu.concat_segment_seqnum(), c.seq) << c.name;
    }
}

TEST(DeliverSm, PayloadOnlyAndUcs2)
{
    Read payload(kPayloadOnly);
    ASSERT_TRUE(payload.ok);
    EXPECT_TRUE(payload.body.short_message().isEmpty());
    EXPECT_EQ(payload.body.PDUDeliverSM_TLV().message_payload().Value(),
              CTLV::TLVValue(QStringLiteral("hello")));

    Read ucs2(kUcs2);
    ASSERT_TRUE(ucs2.ok);
    EXPECT_EQ(ucs2.body.data_coding(), DataCodingTypes::UCS2);
    EXPECT_EQ(ucs2.body.short_message(), QByteArray("\x00\x48\x00\x69", 4));
    EXPECT_EQ(receivedText(ucs2.body.short_message(), int32_t(ucs2.body.data_coding())), QStringLiteral("Hi"));
}

TEST(DeliverSm, ReceiptPdu)
{
    Read r(kReceipt);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.header.command_length(), 142);
    EXPECT_EQ(r.header.sequence_number(), 42);
    EXPECT_EQ(r.body.message_type(), ESMCLASS_SMSCESME_MessageType::DeliveryReceipt);
    EXPECT_EQ(r.body.short_message(),
              QByteArray("id:ab12 sub:001 dlvrd:001 submit date:2401311405 done date:2401311406 "
                         "stat:DELIVRD err:000 text:Hello"));
}

TEST(DeliverSm, NpiFromTheWire)
{
    struct Case { const char *octet; int32_t stored; };
    const Case cases[] = {{"0A", 16}, {"0E", 20}, {"12", 24}, {"01", 1}, {"09", 9}};
    for (const Case &c : cases) {
        const QString body = QStringLiteral("0001") + QLatin1String(c.octet)
            + QStringLiteral("3938370001") + QLatin1String(c.octet)
            + QStringLiteral("31323334350000000000000000000000");
        CPDUDeliverSM pdu;
        bool ok = false;
        pdu.LoadMessage(body, &ok);
        ASSERT_TRUE(ok) << c.octet;
        EXPECT_EQ(int32_t(pdu.source_addr_npi()), c.stored) << c.octet;
        EXPECT_EQ(int32_t(pdu.dest_addr_npi()), c.stored) << c.octet;
        EXPECT_EQ(pdu.toString(), body) << c.octet; // and back on toString
    }
}

TEST(DeliverSm, ToStringWritesTheFieldsAsTheyAre)
{
    Read r(kMoWithHeader);
    // short_message without its header and sm_length from the field, no TLVs.
    EXPECT_EQ(r.body.toString(),
              QStringLiteral("0001013938370001013132333435004000000000000000000B68656C6C6F"));
    Read p(kPayloadOnly);
    EXPECT_EQ(p.body.toString(), kPayloadOnly.mid(32, 50));
    EXPECT_EQ(p.body.EncodedOctetLength(), 25);
}

TEST(DeliverSm, MalformedBodiesFail)
{
    struct Case { const char *name; QString body; };
    const Case cases[] = {
        {"no NUL in source_addr", QStringLiteral("000101393837")},
        {"cut in fixed fields", QStringLiteral("0001013938370001013132333435000400")},
        {"sm_length past the end", QStringLiteral("0001013938370001013132333435000000000000000000000568656C")},
        {"UDH longer than sm_length", QStringLiteral("000101393837000101313233343500400000000000000000030500032A0302")},
        {"UDH element too short", QStringLiteral("00010139383700010131323334350040000000000000000004030002012A")},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUDeliverSM pdu;
        bool ok = true;
        EXPECT_EQ(pdu.LoadMessage(c.body, &ok), QString()) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Error occured. Sub: CPDUDeliverSM_LoadMessage()")}) << c.name;
    }
    // Fields read before the failure stay.
    CPDUDeliverSM pdu;
    pdu.LoadMessage(QStringLiteral("0001013938370001013132333435000400"));
    EXPECT_EQ(pdu.source_addr(), QStringLiteral("987"));
    EXPECT_EQ(pdu.message_type(), ESMCLASS_SMSCESME_MessageType::DeliveryReceipt);
}

// Once short_message is read the message is whole: an unreadable tail is
// reported once, by the part that failed, and what came before it stays.
TEST(DeliverSm, UnreadableTailKeepsTheMessage)
{
    const QString body = QStringLiteral("0001013938370001013132333435000000000000000000000568656C6C6F");
    struct Case { const char *name; QString tail; const char *text; int messageState; };
    const Case cases[] = {
        {"parameter cut short", QStringLiteral("001E000541"), "Error occured. Sub: CTLV_LoadMessage()", 0},
        {"stray digits", QStringLiteral("0004"), "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()", 0},
        {"unknown parameter past the end", QStringLiteral("140100094142"), "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()", 0},
        {"after a good parameter", QStringLiteral("042700010214"), "Error occured. Sub: CPDUDeliverSM_TLV_LoadMessage()", 2},
        {"integer too long", QStringLiteral("0427000500000000020000"), "Error occured. Sub: CTLV_LoadMessage()", 0},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUDeliverSM pdu;
        bool ok = false;
        EXPECT_EQ(pdu.LoadMessage(body + c.tail, &ok), QString()) << c.name;
        EXPECT_TRUE(ok) << c.name;
        EXPECT_FALSE(pdu.tailReadable()) << c.name;
        EXPECT_EQ(pdu.short_message(), QByteArray("hello")) << c.name;
        EXPECT_EQ(pdu.source_addr(), QStringLiteral("987")) << c.name;
        EXPECT_EQ(pdu.dest_addresses(), QStringLiteral("12345")) << c.name;
        const auto *state = std::get_if<int32_t>(&pdu.PDUDeliverSM_TLV().message_state().Value());
        EXPECT_EQ(state ? *state : 0, c.messageState) << c.name;
        EXPECT_EQ(sink.texts, QStringList{QLatin1String(c.text)}) << c.name;
    }
    // A readable tail, and a second read on the same object, report a whole tail.
    CPDUDeliverSM pdu;
    pdu.LoadMessage(body + QStringLiteral("0004"));
    EXPECT_FALSE(pdu.tailReadable());
    bool ok = false;
    pdu.LoadMessage(body + QStringLiteral("04270001020"), &ok);
    EXPECT_FALSE(pdu.tailReadable());
    pdu.LoadMessage(body + QStringLiteral("0427000102"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(pdu.tailReadable());
    // A payload whose header cannot be read leaves no payload text.
    CPDUDeliverSM payload;
    payload.LoadMessage(QStringLiteral("000101393837000101313233343500400000000000000000000424000305000341"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(payload.tailReadable());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(payload.PDUDeliverSM_TLV().message_payload().Value()));
}

TEST(ReceivedText, ByDataCoding)
{
    struct Case { QByteArray octets; int32_t coding; QString text; };
    const Case cases[] = {
        {QByteArray("\x00\x48\x00\x69", 4), 8, QStringLiteral("Hi")},
        {QByteArray("\x04\x24\x00\x40", 4), 24, QString::fromUtf8("\u0424@")},
        {QByteArray("\x00\x48\x00\x69", 4), 0, QString::fromLatin1("\0H\0i", 4)},
        {QByteArray("caf\xE9\x80", 5), 3, QString::fromUtf8("caf\u00E9\u20AC")},
        {QByteArray("\x00\x41\x42", 3), 8, QString::fromUtf8("A\u0042")},
        {QByteArray(), 8, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(receivedText(c.octets, c.coding), c.text) << c.coding;
}
