#include "modem/PDUToString.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char *name;
    QString pdu;
    QString sender;
    QString text;
    QString dcs;
    int ref = 0, total = 1, seq = 1;
};

const QString Sender = QStringLiteral("15551234567");

TEST(PDUToStringTest, Vectors)
{
    const QList<DecodeCase> cases{
        {"hello", QStringLiteral("00040B915155214365F700009021524103500005E8329BFD06"), Sender,
         QStringLiteral("hello"), QStringLiteral("00")},
        {"with SMSC", QStringLiteral("07911326040000F0040B915155214365F700009021524103500005E8329BFD06"), Sender,
         QStringLiteral("hello"), QStringLiteral("00")},
        {"Hi 1/2 ref 1", QStringLiteral("00440B915155214365F7000090215241035000090500030102019069"), Sender,
         QStringLiteral("Hi"), QStringLiteral("00"), 1, 2, 1},
        {"UCS-2 Hi", QStringLiteral("00040B915155214365F70008902152410350000400480069"), Sender, QStringLiteral("Hi"),
         QStringLiteral("08")},
        {"UCS-2 flash", QStringLiteral("00040B915155214365F70018902152410350000400480069"), Sender,
         QStringLiteral("Hi"), QStringLiteral("18")},
        {"1234567 exactly", QStringLiteral("00040B915155214365F70000902152410350000731D98C56B3DD00"), Sender,
         QStringLiteral("1234567"), QStringLiteral("00")},
        {"1234567@", QStringLiteral("00040B915155214365F70000902152410350000831D98C56B3DD00"), Sender,
         QStringLiteral("1234567@"), QStringLiteral("00")},
        {"mail me @", QStringLiteral("00040B915155214365F700009021524103500009ED709A0D6A974100"), Sender,
         QStringLiteral("mail me @"), QStringLiteral("00")},
        {"DCS F0", QStringLiteral("00040B915155214365F700F09021524103500005E8329BFD06"), Sender,
         QStringLiteral("hello"), QStringLiteral("F0")},
        {"DCS 11", QStringLiteral("00040B915155214365F700119021524103500005E8329BFD06"), Sender,
         QStringLiteral("hello"), QStringLiteral("11")},
        {"DCS F4 8-bit", QStringLiteral("00040B915155214365F700F490215241035000024142"), Sender, QStringLiteral("AB"),
         QStringLiteral("F4")},
        {"DCS C0 waiting 7-bit", QStringLiteral("00040B915155214365F700C09021524103500005E8329BFD06"), Sender,
         QStringLiteral("hello"), QStringLiteral("C0")},
        {"DCS E0 waiting UCS-2", QStringLiteral("00040B915155214365F700E0902152410350000400480069"), Sender,
         QStringLiteral("Hi"), QStringLiteral("E0")},
        {"DCS 0C reserved alphabet", QStringLiteral("00040B915155214365F7000C90215241035000024142"), Sender,
         QStringLiteral("AB"), QStringLiteral("0C")},
        {"DCS 20 compressed", QStringLiteral("00040B915155214365F7002090215241035000024142"), Sender,
         QStringLiteral("AB"), QStringLiteral("20")},
        {"DCS 80 reserved group", QStringLiteral("00040B915155214365F7008090215241035000024142"), Sender,
         QStringLiteral("AB"), QStringLiteral("80")},
        {"alphanumeric Info", QStringLiteral("000407D049B7F90D00009021524103500005E8329BFD06"),
         QStringLiteral("Info"), QStringLiteral("hello"), QStringLiteral("00")},
        {"alphanumeric ORVANTE", QStringLiteral("00040DD04FA935E8A4160100009021524103500005E8329BFD06"),
         QStringLiteral("ORVANTE"), QStringLiteral("hello"), QStringLiteral("00")},
        {"part 1 ref 42", QStringLiteral("00440B915155214365F70000902152410350000D0500032A0201906536FB0D02"), Sender,
         QStringLiteral("Hello "), QStringLiteral("00"), 42, 2, 1},
        {"part 2 ref 42", QStringLiteral("00440B915155214365F70000902152410350000C0500032A0202EE6F399B0C"), Sender,
         QStringLiteral("world"), QStringLiteral("00"), 42, 2, 2},
        {"16-bit reference", QStringLiteral("00440B915155214365F70000902152410350000A060804002A0201C834"), Sender,
         QStringLiteral("Hi"), QStringLiteral("00"), 42, 2, 1},
        {"port element first", QStringLiteral("00440B915155214365F7000090215241035000100B05040B8423F000032A020120D3"),
         Sender, QStringLiteral("Hi"), QStringLiteral("00"), 42, 2, 1},
        {"a euro b", QStringLiteral("00040B915155214365F700009021524103500004E14D590C"), Sender,
         QStringLiteral("a\u20ACb"), QStringLiteral("00")},
        {"escape and 65", QStringLiteral("00040B915155214365F7000090215241035000029B20"), Sender, QStringLiteral(" "),
         QStringLiteral("00")},
        {"final escape", QStringLiteral("00040B915155214365F700009021524103500001 1B").remove(u' '), Sender,
         QStringLiteral(" "), QStringLiteral("00")},
        {"lower-case hex", QStringLiteral("00040b915155214365f700009021524103500005e8329bfd06"), Sender,
         QStringLiteral("hello"), QStringLiteral("00")},
        {"data past TP-UDL ignored", QStringLiteral("00040B915155214365F700009021524103500002E8329BFD06"), Sender,
         QStringLiteral("he"), QStringLiteral("00")},
        {"empty sender", QStringLiteral("0004009100009021524103500005E8329BFD06"), QString(), QStringLiteral("hello"),
         QStringLiteral("00")},
        {"short concat element", QStringLiteral("00440B915155214365F700009021524103500008040002010220D3"), Sender,
         QStringLiteral("Hi"), QStringLiteral("00")},
    };
    PDUToString decoder;
    for (const DecodeCase &c : cases) {
        const SMS_DELIVER r = decoder.Convert(c.pdu);
        EXPECT_TRUE(decoder.decodable()) << c.name;
        EXPECT_EQ(r.SenderNumber, c.sender) << c.name;
        EXPECT_EQ(r.UserData, c.text) << c.name;
        EXPECT_EQ(r.DataCodingScheme.toUpper(), c.dcs) << c.name;
        EXPECT_EQ(decoder.UDH_msg_ref_num(), c.ref) << c.name;
        EXPECT_EQ(decoder.UDH_total_segments(), c.total) << c.name;
        EXPECT_EQ(decoder.UDH_segment_seqnum(), c.seq) << c.name;
    }
}

TEST(PDUToStringTest, RecordFields)
{
    PDUToString decoder;
    SMS_DELIVER r = decoder.Convert(QStringLiteral("07911326040000F0240B915155214365F700009021524103500005E8329BFD06"));
    ASSERT_TRUE(decoder.decodable());
    EXPECT_EQ(r.ServiceCenterNumLength, QStringLiteral("7"));
    EXPECT_EQ(r.ServiceCenterNumFormat, QStringLiteral("91"));
    EXPECT_EQ(r.ServiceCenterNumber, QStringLiteral("31624000000"));
    EXPECT_EQ(r.Octet1, QStringLiteral("24"));
    EXPECT_EQ(r.SenderNumberLength, QStringLiteral("11"));
    EXPECT_EQ(r.SenderAddressType, QStringLiteral("91"));
    EXPECT_EQ(r.ProtocolID, QStringLiteral("00"));
    EXPECT_EQ(r.TimeStamp, QStringLiteral("90215241035000"));
    EXPECT_EQ(r.UserDataLength, QStringLiteral("5"));
    EXPECT_EQ(r.META_Year, QStringLiteral("09"));
    EXPECT_EQ(r.META_Month, QStringLiteral("12"));
    EXPECT_EQ(r.META_Day, QStringLiteral("25"));
    EXPECT_EQ(r.META_Hour, QStringLiteral("14"));
    EXPECT_EQ(r.META_Minute, QStringLiteral("30"));
    EXPECT_EQ(r.META_Second, QStringLiteral("05"));
    EXPECT_EQ(r.META_TextIsCompressed, QStringLiteral("False"));
    EXPECT_EQ(r.META_AlphabetUsed, QStringLiteral("7BIT"));
    EXPECT_EQ(r.META_ReplyPathExists, QStringLiteral("False"));
    EXPECT_EQ(r.META_UserDataHeaderExists, QStringLiteral("False"));
    EXPECT_EQ(r.META_StatusReportReturn, QStringLiteral("True"));
    EXPECT_EQ(r.META_MoreMessagesToBeSent, QStringLiteral("True"));
    EXPECT_EQ(r.META_PDUType, QStringLiteral("SMS-DELIVER"));

    r = decoder.Convert(QStringLiteral("00040B915155214365F700189021524103500004004800698"));
    EXPECT_EQ(r.META_AlphabetUsed, QStringLiteral("16BIT"));
    EXPECT_EQ(r.META_TextIsCompressed, QStringLiteral("False"));
    r = decoder.Convert(QStringLiteral("00850B915155214365F700209021524103500002 4142").remove(u' '));
    EXPECT_EQ(r.META_PDUType, QStringLiteral("SMS-SUBMIT"));
    EXPECT_EQ(r.META_ReplyPathExists, QStringLiteral("True"));
    EXPECT_EQ(r.META_TextIsCompressed, QStringLiteral("True"));
    r = decoder.Convert(QStringLiteral("00020B915155214365F7000C9021524103500002 4142").remove(u' '));
    EXPECT_EQ(r.META_PDUType, QString());
    EXPECT_EQ(r.META_AlphabetUsed, QStringLiteral("RESERVED"));
}

TEST(PDUToStringTest, UndecodablePdusGiveAnEmptyRecord)
{
    const QList<std::pair<const char *, QString>> cases{
        {"empty", QString()},
        {"not hex", QStringLiteral("ZZ040B915155214365F700009021524103500005E8329BFD06")},
        {"hex with a blank inside", QStringLiteral("00040B915155214365F7000090215241 03500005E8329BFD06")},
        {"cut before TP-UDL", QStringLiteral("00040B915155214365F70000902152")},
        {"SMSC running past", QStringLiteral("0F9113")},
        {"sender running past", QStringLiteral("00041491515521")},
        {"TP-UDL past the data", QStringLiteral("00040B915155214365F700009021524103500009E8329BFD06")},
        {"UCS-2 TP-UDL past the data", QStringLiteral("00040B915155214365F70008902152410350000600480069")},
        {"header longer than the data", QStringLiteral("00440B915155214365F70000902152410350000909000301")},
        {"element past the header", QStringLiteral("00440B915155214365F7000090215241035000090300050102019069")},
        {"TP-UDL shorter than the header", QStringLiteral("00440B915155214365F7000090215241035000030500030102019069")},
    };
    PDUToString decoder;
    for (const auto &[name, pdu] : cases) {
        const SMS_DELIVER r = decoder.Convert(pdu);
        EXPECT_FALSE(decoder.decodable()) << name;
        EXPECT_TRUE(r.UserData.isEmpty() && r.SenderNumber.isEmpty() && r.DataCodingScheme.isEmpty()
                    && r.ServiceCenterNumLength.isEmpty())
            << name;
        EXPECT_EQ(decoder.UDH_msg_ref_num(), 0) << name;
        EXPECT_EQ(decoder.UDH_total_segments(), 1) << name;
    }
}

TEST(PDUToStringTest, NothingCarriesToTheNextMessage)
{
    PDUToString decoder;
    decoder.Convert(QStringLiteral("00440B915155214365F7000090215241035000090500030102019069"));
    EXPECT_EQ(decoder.UDH_msg_ref_num(), 1);
    const SMS_DELIVER r = decoder.Convert(QStringLiteral("0004009100009021524103500005E8329BFD06"));
    EXPECT_EQ(decoder.UDH_msg_ref_num(), 0);
    EXPECT_EQ(decoder.UDH_total_segments(), 1);
    EXPECT_EQ(r.ServiceCenterNumFormat, QString());
    EXPECT_EQ(r.SenderNumber, QString());
}

} // namespace
