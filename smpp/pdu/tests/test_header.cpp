#include "SinkRecorder.h"

#include "smpp/pdu/CPDUDeliverSMResp.h"
#include "smpp/pdu/CPDUEnquireLink.h"
#include "smpp/pdu/CPDUEnquireLinkResp.h"
#include "smpp/pdu/CPDUGenericNACK.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/CPDUUnbind.h"
#include "smpp/pdu/CPDUUnbindResp.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Header, HeaderOnlyPdusEncode)
{
    struct Case { std::shared_ptr<CPDUHeader> pdu; PDU_NAME id; int32_t seq; const char *hex; };
    const Case cases[] = {
        {std::make_shared<CPDUEnquireLink>(), PDU_NAME::ENQUIRE_LINK, 7,
         "00000010000000150000000000000007"},
        {std::make_shared<CPDUEnquireLinkResp>(), PDU_NAME::ENQUIRE_LINK_RESP, 7,
         "00000010800000150000000000000007"},
        {std::make_shared<CPDUUnbind>(), PDU_NAME::UNBIND, 3, "00000010000000060000000000000003"},
        {std::make_shared<CPDUUnbindResp>(), PDU_NAME::UNBIND_RESP, 3,
         "00000010800000060000000000000003"},
        {std::make_shared<CPDUGenericNACK>(), PDU_NAME::GENERIC_NACK, 9,
         "00000010800000000000000000000009"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.pdu->EncodedOctetLength(), 16);
        c.pdu->setCommand_id(c.id);
        c.pdu->setCommand_status(ESME::ESME_ROK);
        c.pdu->setSequence_number(c.seq);
        c.pdu->setCommand_length(int16_t(c.pdu->EncodedOctetLength()));
        EXPECT_EQ(c.pdu->toString(), QLatin1String(c.hex));
        EXPECT_EQ(c.pdu->EncodedLength(), 32);
        EXPECT_EQ(c.pdu->EncodedOctetLength(), 16);
    }
}

TEST(Header, NewObjectAndEncodedParts)
{
    CPDUHeader h;
    EXPECT_EQ(h.toString(), QString(32, u'0'));
    h.CreateMessage(16, PDU_NAME::SUBMIT_SM_RESP, ESME::ESME_RINVDSTADR, -1);
    EXPECT_EQ(h.EncodedCommandLength(), QStringLiteral("00000010"));
    EXPECT_EQ(h.EncodedCommandId(), QStringLiteral("80000004"));
    EXPECT_EQ(h.EncodedCommandStatus(), QStringLiteral("0000000B"));
    EXPECT_EQ(h.EncodedSequenceNumber(), QStringLiteral("FFFFFFFF"));
}

TEST(Header, DeliverSmRespAlwaysSendsAnEmptyMessageId)
{
    CPDUDeliverSMResp resp;
    resp.setCommand_id(PDU_NAME::DELIVER_SM_RESP);
    resp.setSequence_number(42);
    resp.setCommand_length(int16_t(resp.EncodedOctetLength()));
    EXPECT_EQ(resp.toString(), QStringLiteral("0000001180000005000000000000002A00"));
    resp.setMessage_id(QStringLiteral("abc"));
    EXPECT_EQ(resp.toString(), QStringLiteral("0000001180000005000000000000002A00"));
    EXPECT_EQ(resp.EncodedLength(), 34);
    EXPECT_EQ(resp.EncodedOctetLength(), 17);

    bool ok = false;
    EXPECT_EQ(resp.LoadMessage(QStringLiteral("0000001180000005000000000000002A414200"), &ok),
              QStringLiteral("414200"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(resp.message_id().isEmpty());
}

TEST(HeaderLoad, ReadsFieldsAndReturnsTheBody)
{
    struct Case { const char *in; const char *rest; int16_t length; PDU_NAME id; int32_t status; int32_t seq; };
    const Case cases[] = {
        {"0000001000000015000000000000000700", "00", 16, PDU_NAME::ENQUIRE_LINK, 0, 7},
        {"00000010000000150000000000000007", "", 16, PDU_NAME::ENQUIRE_LINK, 0, 7},
        {"FFFFFFFF800000040000000B7FFFFFFF", "", -1, PDU_NAME::SUBMIT_SM_RESP, 11, 2147483647},
        {"00007FFF800000090000000000000001", "", 32767, PDU_NAME::BIND_TRANSCEIVER_RESP, 0, 1},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUHeader h;
        bool ok = false;
        EXPECT_EQ(h.LoadMessage(QLatin1String(c.in), &ok), QLatin1String(c.rest)) << c.in;
        EXPECT_TRUE(ok);
        EXPECT_EQ(h.command_length(), c.length);
        EXPECT_EQ(h.command_id(), c.id);
        EXPECT_EQ(int32_t(h.command_status()), c.status);
        EXPECT_EQ(h.sequence_number(), c.seq);
        EXPECT_TRUE(sink.texts.isEmpty());
    }
    CPDUHeader h;
    h.LoadMessage(QStringLiteral("00000010800000040000000000000001"));
    EXPECT_EQ(h.command_id(), PDU_NAME::SUBMIT_SM_RESP);
    EXPECT_EQ(int32_t(h.command_id()), -2147483644);
}

TEST(HeaderLoad, FailuresKeepEarlierFieldsAndLogTheClassText)
{
    struct Case { std::shared_ptr<CPDUHeader> pdu; const char *in; int16_t length; const char *text; };
    const Case cases[] = {
        {std::make_shared<CPDUHeader>(), "00000010123456", 16, "Error occured. Sub: CPDUHeader_LoadMessage()"},
        {std::make_shared<CPDUHeader>(), "00008000000000150000000000000007", 5, "Error occured. Sub: CPDUHeader_LoadMessage()"},
        {std::make_shared<CPDUEnquireLink>(), "0000001X000000150000000000000007", 5, "Error occured. Sub: CPDUEnquireLink_LoadMessage()"},
        {std::make_shared<CPDUUnbindResp>(), "", 5, "Error occured. Sub: CPDUUnbindResp_LoadMessage()"},
        {std::make_shared<CPDUDeliverSMResp>(), "000000", 5, "Error occured. Sub: CPDUDeliverSMResp_LoadMessage()"},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        c.pdu->CreateMessage(5, PDU_NAME::DELIVER_SM, ESME::ESME_RSYSERR, 99);
        bool ok = true;
        EXPECT_EQ(c.pdu->LoadMessage(QLatin1String(c.in), &ok), QString()) << c.in;
        EXPECT_FALSE(ok);
        EXPECT_EQ(c.pdu->command_length(), c.length) << c.in;
        EXPECT_EQ(c.pdu->command_id(), PDU_NAME::DELIVER_SM);
        EXPECT_EQ(c.pdu->command_status(), ESME::ESME_RSYSERR);
        EXPECT_EQ(c.pdu->sequence_number(), 99);
        EXPECT_EQ(sink.texts, QStringList{QLatin1String(c.text)});
    }
}
