#include "SinkRecorder.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/CPDUSubmitSM.h"
#include "smpp/pdu/CPDUSubmitSMResp.h"

#include <gtest/gtest.h>

namespace {

struct Submit {
    NumericPlanIndicators sourceNpi = NumericPlanIndicators::npiISDN;
    NumericPlanIndicators destNpi = NumericPlanIndicators::npiISDN;
    RegisteredDelivery ack = RegisteredDelivery::AckRequired;
    DataCodingTypes coding = DataCodingTypes::SMSCDefaultAlphabet;
    CPDUSubmitSM::MessageText text = QStringLiteral("Hi");
    int32_t useTlv = 0;
    int32_t ref = 0, total = 0, seq = 0;

    void fill(CPDUSubmitSM &pdu) const
    {
        pdu.CreateMessage(NumberTons::tonInternational, sourceNpi, QStringLiteral("12345"),
                          NumberTons::tonInternational, destNpi, QStringLiteral("987"),
                          Priority::Level0, QString(), ack, coding, 0, text, useTlv, ref, total, seq);
    }
    QString body() const
    {
        CPDUSubmitSM pdu;
        fill(pdu);
        return pdu.toString();
    }
};

const QString kHiBody = QStringLiteral("000101313233343500010139383700000000000001000000024869");

} // namespace

TEST(SubmitSm, PlainBodyAndWholePdu)
{
    CPDUSubmitSM pdu;
    Submit{}.fill(pdu);
    EXPECT_EQ(pdu.toString(), kHiBody);
    EXPECT_EQ(pdu.EncodedOctetLength(), 27);
    EXPECT_EQ(pdu.EncodedLength(), 54);
    EXPECT_EQ(pdu.registered_delivery(), 1);
    EXPECT_EQ(pdu.replace_if_present_flag(), ReplaceIfPresentFlags::DontReplaceMessage);
    EXPECT_EQ(pdu.sm_length(), 2);

    CPDUHeader h;
    h.setCommand_id(PDU_NAME::SUBMIT_SM);
    h.setSequence_number(1);
    h.setCommand_length(int16_t(16 + pdu.EncodedOctetLength()));
    EXPECT_EQ(h.toString() + pdu.toString(),
              QStringLiteral("0000002B000000040000000000000001") + kHiBody);
}

TEST(SubmitSm, BodyVariants)
{
    struct Case { const char *name; Submit s; const char *body; };
    Submit noAck; noAck.ack = RegisteredDelivery::AckNotRequired;
    Submit segment; segment.text = QStringLiteral("abc"); segment.ref = 7; segment.total = 2; segment.seq = 1;
    Submit payload; payload.text = QStringLiteral("abc"); payload.useTlv = 1;
    Submit braces; braces.text = QStringLiteral("{a}");
    Submit ucs2Bytes; ucs2Bytes.coding = DataCodingTypes::UCS2; ucs2Bytes.text = QByteArray("\x00\x41\x00\x40", 4);
    Submit ucs2Text; ucs2Text.coding = DataCodingTypes::UCS2;
    ucs2Text.text = CHelper::CreateUnicodeString(QString::fromUtf8("A@\u0424"));
    Submit flash = ucs2Text; flash.coding = DataCodingTypes::GSMFlashSMS;
    Submit npi; npi.sourceNpi = NumericPlanIndicators::npiERMES; npi.destNpi = NumericPlanIndicators::npiWAPClientId;
    Submit npi20; npi20.sourceNpi = NumericPlanIndicators::npiInternet;
    Submit zeroRef = segment; zeroRef.ref = 0; zeroRef.total = 9; zeroRef.seq = 9;
    Submit negRef = segment; negRef.ref = -3;
    Submit segmentPayload = segment; segmentPayload.useTlv = 1;
    const Case cases[] = {
        {"no ack", noAck, "000101313233343500010139383700000000000000000000024869"},
        {"segment", segment, "00010131323334350001013938370040000000000100000009050003070201616263"},
        {"payload", payload, "0001013132333435000101393837000000000000010000000004240003616263"},
        {"default alphabet", braces, "000101313233343500010139383700000000000001000000051B28611B29"},
        {"ucs2 bytes", ucs2Bytes, "0001013132333435000101393837000000000000010008000400410040"},
        {"ucs2 text", ucs2Text, "00010131323334350001013938370000000000000100080006004100400424"},
        {"flash", flash, "00010131323334350001013938370000000000000100180006004100400424"},
        {"npi 16/24", npi, "00010A313233343500011239383700000000000001000000024869"},
        {"npi 20", npi20, "00010E313233343500010139383700000000000001000000024869"},
        {"reference 0", zeroRef, "00010131323334350001013938370000000000000100000003616263"},
        {"reference below 0", negRef, "00010131323334350001013938370000000000000100000003616263"},
        {"segment and payload", segmentPayload,
         "00010131323334350001013938370040000000000100000006050003070201" "04240003616263"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.s.body(), QLatin1String(c.body)) << c.name;
    EXPECT_EQ(QLatin1String(cases[1].body).size() / 2, 34);
    EXPECT_EQ(QLatin1String(cases[2].body).size() / 2, 32);
}

TEST(SubmitSm, UdhIsRebuiltOnEveryCall)
{
    CPDUSubmitSM pdu;
    Submit s; s.ref = 7; s.total = 2; s.seq = 1;
    s.fill(pdu);
    EXPECT_EQ(pdu.EncodedOctetLength(), 33);
    EXPECT_EQ(pdu.UDH(), QStringLiteral("050003070201"));
    EXPECT_EQ(pdu.EncodedLength(), 66);
    EXPECT_EQ(pdu.UDH(), QStringLiteral("050003070201"));
    EXPECT_EQ(pdu.esm_class(), 64);
}

TEST(SubmitSm, BuildUdhConcatAndUdhl)
{
    CPDUSubmitSM pdu;
    EXPECT_EQ(pdu.UDHL(), QString());
    pdu.BuildUDH_Concat(1, 2, 3);
    EXPECT_EQ(pdu.UDH(), QStringLiteral("0003010203"));
    EXPECT_EQ(pdu.UDHL(), QStringLiteral("05"));
    pdu.BuildUDH_Concat(4, 5, 6);
    EXPECT_EQ(pdu.UDH(), QStringLiteral("00030102030003040506"));

    SinkRecorder sink;
    pdu.BuildUDH_Concat(1, 300, 1);
    EXPECT_EQ(pdu.UDH(), QStringLiteral("00030102030003040506"));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Error occured. Sub: CPDUSubmitSM_BuildUDH_Concat()")});
}

TEST(SubmitSm, BodiesThatCannotBeBuiltGiveNothing)
{
    struct Case { const char *name; Submit s; };
    Submit big; big.text = QString(256, u'x');
    Submit bigSegment; bigSegment.text = QString(250, u'x'); bigSegment.ref = 1; bigSegment.total = 2; bigSegment.seq = 1;
    Submit segmentValue; segmentValue.ref = 256; segmentValue.total = 2; segmentValue.seq = 1;
    Submit segmentTotal; segmentTotal.ref = 1; segmentTotal.total = 300; segmentTotal.seq = 1;
    const Case cases[] = {{"256 octets", big}, {"UDH and text over 255", bigSegment},
                          {"reference 256", segmentValue}, {"total 300", segmentTotal}};
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUSubmitSM pdu;
        c.s.fill(pdu);
        EXPECT_EQ(pdu.toString(), QString()) << c.name;
        EXPECT_EQ(pdu.EncodedOctetLength(), 0) << c.name;
        ASSERT_FALSE(sink.texts.isEmpty());
        EXPECT_EQ(sink.texts.first(), QStringLiteral("Error occured. Sub: CPDUSubmitSM_Get_toString()"));
    }
    Submit fits; fits.text = QString(255, u'x');
    CPDUSubmitSM pdu;
    fits.fill(pdu);
    EXPECT_EQ(pdu.EncodedOctetLength(), 25 + 255);

    SinkRecorder sink;
    CPDUSubmitSM negative;
    Submit{}.fill(negative);
    negative.setSource_addr_ton(static_cast<NumberTons>(-1));
    EXPECT_EQ(negative.toString(), QString());
}

TEST(SubmitSm, CreateMessageOnAUsedObjectStartsAfresh)
{
    CPDUSubmitSM pdu;
    Submit first; first.text = QStringLiteral("abc"); first.ref = 7; first.total = 2; first.seq = 1;
    first.fill(pdu);
    pdu.toString();
    Submit payload; payload.text = QStringLiteral("xyz"); payload.useTlv = 1;
    payload.fill(pdu);
    EXPECT_EQ(pdu.toString(), payload.body());
    Submit plain;
    plain.fill(pdu);
    EXPECT_EQ(pdu.toString(), kHiBody);
    EXPECT_EQ(pdu.PDUSubmitSM_TLV().toString(), QString());
    EXPECT_EQ(pdu.UDH(), QString());
}

TEST(SubmitSmResp, MessageId)
{
    struct Case { const char *body; const char *id; const char *rest; };
    const Case cases[] = {{"31323300", "123", ""}, {"", "", ""}, {"313233", "", "313233"},
                          {"00", "", ""}, {"6162630041", "abc", "41"}};
    for (const Case &c : cases) {
        CPDUSubmitSMResp resp;
        bool ok = false;
        EXPECT_EQ(resp.LoadMessage(QLatin1String(c.body), &ok), QLatin1String(c.rest)) << c.body;
        EXPECT_TRUE(ok);
        EXPECT_EQ(resp.message_id(), QLatin1String(c.id)) << c.body;
    }

    CPDUHeader h;
    CPDUSubmitSMResp resp;
    resp.LoadMessage(h.LoadMessage(QStringLiteral("0000001480000004000000000000000131323300")));
    EXPECT_EQ(h.command_id(), PDU_NAME::SUBMIT_SM_RESP);
    EXPECT_EQ(h.sequence_number(), 1);
    EXPECT_EQ(resp.message_id(), QStringLiteral("123"));
    EXPECT_EQ(resp.toString(), QStringLiteral("31323300"));
    EXPECT_EQ(resp.EncodedOctetLength(), 4);
}

TEST(SubmitSmTlv, WritesSetParametersInTableOrder)
{
    CPDUSubmitSM_TLV set;
    EXPECT_EQ(set.toString(), QString());
    EXPECT_EQ(set.EncodedOctetLength(), 0);

    set.sar_total_segments().setLength(1);
    set.sar_total_segments().setValue(int32_t(3));
    set.sar_msg_ref_num().setLength(2);
    set.sar_msg_ref_num().setValue(int32_t(7));
    set.callback_num().setValue(QByteArray("123")); // Length 0: nothing
    EXPECT_EQ(set.toString(), QStringLiteral("020C00020007020E000103"));

    CPDUSubmitSM_TLV payload;
    payload.message_payload().setLength(3);
    payload.message_payload().setValue(QStringLiteral("abc"));
    EXPECT_EQ(payload.toString(), QStringLiteral("04240003616263"));
    EXPECT_EQ(payload.EncodedOctetLength(), 7);

    SinkRecorder sink;
    payload.source_port().setLength(1);
    payload.source_port().setValue(int32_t(300)); // does not fit: left out, the rest still written
    EXPECT_EQ(payload.toString(), QStringLiteral("04240003616263"));
    EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Error occured. Sub: CTLV_toString()")});
}
