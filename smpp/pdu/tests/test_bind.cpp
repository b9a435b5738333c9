#include "SinkRecorder.h"

#include "smpp/pdu/CPDUBindGeneric.h"
#include "smpp/pdu/CPDUBindRespGeneric.h"
#include "smpp/pdu/CPDUHeader.h"

#include <gtest/gtest.h>

namespace {

CPDUBindGeneric abcBind(InterfaceVersions version = InterfaceVersions::SMPP34,
                        NumericPlanIndicators npi = NumericPlanIndicators::npiISDN)
{
    CPDUBindGeneric bind;
    bind.CreateMessage(QStringLiteral("abc"), QString(), QString(), version,
                       NumberTons::tonInternational, npi, QString());
    return bind;
}

QString wholeBind(PDU_NAME id, CPDUBindGeneric &body, int32_t seq)
{
    CPDUHeader h;
    h.setCommand_id(id);
    h.setCommand_status(ESME::ESME_ROK);
    h.setSequence_number(seq);
    h.setCommand_length(int16_t(h.EncodedOctetLength() + body.EncodedOctetLength()));
    return h.toString() + body.toString();
}

} // namespace

TEST(Bind, Body)
{
    CPDUBindGeneric bind = abcBind();
    EXPECT_EQ(bind.toString(), QStringLiteral("61626300000034010100"));
    EXPECT_EQ(bind.EncodedOctetLength(), 10);
    EXPECT_EQ(bind.EncodedLength(), 20);
    EXPECT_EQ(bind.interface_version(), InterfaceVersions::SMPP34);

    bind.setM_password(QStringLiteral("pw"));
    EXPECT_EQ(bind.toString(), QStringLiteral("616263007077000034010100"));
}

TEST(Bind, ThreeBindKindsInFull)
{
    struct Case { PDU_NAME id; const char *hex; };
    const Case cases[] = {
        {PDU_NAME::BIND_TRANSMITTER, "0000001A00000002000000000000000161626300000034010100"},
        {PDU_NAME::BIND_RECEIVER, "0000001A00000001000000000000000161626300000034010100"},
        {PDU_NAME::BIND_TRANSCEIVER, "0000001A00000009000000000000000161626300000034010100"},
    };
    for (const Case &c : cases) {
        CPDUBindGeneric bind = abcBind();
        EXPECT_EQ(wholeBind(c.id, bind, 1), QLatin1String(c.hex));
    }
}

TEST(Bind, StoredVersionGoesOutWhileThePropertyReportsTheKnownOnes)
{
    struct Case { int32_t stored; const char *octet; int32_t property; };
    const Case cases[] = {{0, "00", 51}, {51, "33", 51}, {52, "34", 52}, {60, "3C", 0}, {53, "35", 0}};
    for (const Case &c : cases) {
        CPDUBindGeneric bind = abcBind(static_cast<InterfaceVersions>(c.stored));
        EXPECT_EQ(bind.toString().mid(12, 2), QLatin1String(c.octet));
        EXPECT_EQ(int32_t(bind.interface_version()), c.property);
    }
}

TEST(Bind, NpiIsTranslatedOnTheWireBothWays)
{
    struct Case { int32_t stored; const char *octet; };
    const Case cases[] = {{16, "0A"}, {20, "0E"}, {24, "12"}, {1, "01"}, {9, "09"}, {0, "00"}};
    for (const Case &c : cases) {
        CPDUBindGeneric bind = abcBind(InterfaceVersions::SMPP34, static_cast<NumericPlanIndicators>(c.stored));
        const QString body = bind.toString();
        EXPECT_EQ(body.mid(16, 2), QLatin1String(c.octet));
        CPDUBindGeneric back;
        bool ok = false;
        EXPECT_EQ(back.LoadMessage(body, &ok), QString());
        EXPECT_TRUE(ok);
        EXPECT_EQ(int32_t(back.m_addr_npi()), c.stored);
        EXPECT_EQ(back.m_system_id(), QStringLiteral("abc"));
        EXPECT_EQ(back.m_addr_ton(), NumberTons::tonInternational);
    }
}

TEST(Bind, FieldOutsideAnOctetGivesNoBody)
{
    SinkRecorder sink;
    CPDUBindGeneric bind = abcBind();
    bind.setM_addr_ton(static_cast<NumberTons>(-1));
    EXPECT_EQ(bind.toString(), QString());
    EXPECT_EQ(bind.EncodedOctetLength(), 0);
    ASSERT_FALSE(sink.texts.isEmpty());
    EXPECT_EQ(sink.texts.first(), QStringLiteral("Error occured. Sub: CPDUBindGeneric_Get_toString()"));
}

TEST(BindResp, SystemIdAndInterfaceVersion)
{
    struct Case { const char *body; const char *systemId; int32_t version; };
    const Case cases[] = {
        {"00", "", 0},
        {"534D534300" "0210000134", "SMSC", 52},
        {"534D534300" "0210000133", "SMSC", 51},
        {"534D534300" "0210000110", "SMSC", 51},
        {"534D534300" "0210000150", "SMSC", 0},
        {"534D534300" "0204000200070210000134", "SMSC", 52},
    };
    for (const Case &c : cases) {
        CPDUBindRespGeneric resp;
        bool ok = false;
        EXPECT_EQ(resp.LoadMessage(QLatin1String(c.body), &ok), QString()) << c.body;
        EXPECT_TRUE(ok) << c.body;
        EXPECT_EQ(resp.system_id(), QLatin1String(c.systemId));
        EXPECT_EQ(int32_t(resp.PDUBindRespGeneric_TLV().sc_interface_version()), c.version) << c.body;
    }
}

TEST(BindResp, WholeResponse)
{
    const QString pdu = QStringLiteral("0000001A800000020000000000000001534D5343000210000134");
    CPDUHeader h;
    CPDUBindRespGeneric resp;
    const QString body = h.LoadMessage(pdu);
    EXPECT_EQ(h.command_length(), 26);
    EXPECT_EQ(h.command_id(), PDU_NAME::BIND_TRANSMITTER_RESP);
    resp.LoadMessage(body);
    EXPECT_EQ(resp.system_id(), QStringLiteral("SMSC"));
    EXPECT_EQ(resp.PDUBindRespGeneric_TLV().sc_interface_version(), InterfaceVersions::SMPP34);
    EXPECT_EQ(resp.toString(), QStringLiteral("534D534300"));
    EXPECT_EQ(resp.PDUBindRespGeneric_TLV().toString(), QStringLiteral("34"));
}

TEST(BindResp, BodyWithoutNulIsReadAsOptionalParameters)
{
    CPDUBindRespGeneric resp;
    bool ok = false;
    // An unknown parameter of 257 octets: no "00" octet anywhere.
    const QString body = QStringLiteral("14010101") + QString(2 * 257, u'1');
    EXPECT_EQ(resp.LoadMessage(body, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(resp.system_id().isEmpty());
    EXPECT_EQ(int32_t(resp.PDUBindRespGeneric_TLV().sc_interface_version()), 0);
}

// The SMSC accepted the bind: an unreadable tail is reported once and
// whatever was read before it stays.
TEST(BindResp, UnreadableTailIsReportedOnceAndTheBodyStays)
{
    struct Case { const char *name; const char *body; const char *systemId; int32_t version; const char *text; };
    const Case cases[] = {
        {"parameter cut short", "534D5343000210000234", "SMSC", 0, "Error occured. Sub: CTLV_LoadMessage()"},
        {"after the version", "534D53430002100001340204", "SMSC", 52, "Error occured. Sub: CTLV_LoadMessage()"},
        {"stray octet", "534D5343003F", "SMSC", 0, "Error occured. Sub: CTLV_LoadMessage()"},
        {"system_id without its NUL", "534D5343", "", 0, "Error occured. Sub: CTLV_LoadMessage()"},
    };
    for (const Case &c : cases) {
        SinkRecorder sink;
        CPDUBindRespGeneric resp;
        bool ok = false;
        EXPECT_EQ(resp.LoadMessage(QLatin1String(c.body), &ok), QString()) << c.name;
        EXPECT_TRUE(ok) << c.name;
        EXPECT_FALSE(resp.tailReadable()) << c.name;
        EXPECT_EQ(resp.system_id(), QLatin1String(c.systemId)) << c.name;
        EXPECT_EQ(int32_t(resp.PDUBindRespGeneric_TLV().sc_interface_version()), c.version) << c.name;
        EXPECT_EQ(sink.texts, QStringList{QLatin1String(c.text)}) << c.name;
    }
    CPDUBindRespGeneric resp;
    resp.LoadMessage(QStringLiteral("534D5343000210000134"));
    EXPECT_TRUE(resp.tailReadable());
}
