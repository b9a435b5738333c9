#include "modem/StringToPDU.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char *name;
    QString text;
    QString number;
    int16_t ref, total, seq;
    int32_t coding;
    QString pdu; // "" when refused
};

QString encode(const EncodeCase &c)
{
    return StringToPDU().Convert(c.text, c.number, QString(), c.ref, c.total, c.seq, c.coding);
}

const QString N = QStringLiteral("15551234567");

TEST(StringToPDUTest, Vectors)
{
    const QList<EncodeCase> cases{
        {"hello", QStringLiteral("hello"), N, 0, 0, 0, 0, QStringLiteral("0011000B915155214365F70000AA05E8329BFD06")},
        {"Hi 1/2 ref 1", QStringLiteral("Hi"), N, 1, 2, 1, 0,
         QStringLiteral("0051000B915155214365F70000AA090500030102019069")},
        {"UCS-2 Hi", QStringLiteral("Hi"), N, 0, 0, 0, 8, QStringLiteral("0011000B915155214365F70008AA0400480069")},
        {"UCS-2 2/2 ref 7", QStringLiteral("Hi"), N, 7, 2, 2, 8,
         QStringLiteral("0051000B915155214365F70008AA0A05000307020200480069")},
        {"UCS-2 flash", QStringLiteral("Hi"), N, 0, 0, 0, 24, QStringLiteral("0011000B915155214365F70018AA0400480069")},
        {"a euro b", QStringLiteral("a\u20ACb"), N, 0, 0, 0, 0, QStringLiteral("0011000B915155214365F70000AA04E14D590C")},
        {"10 digits", QStringLiteral("hello"), QStringLiteral("4915551234"), 0, 0, 0, 0,
         QStringLiteral("0011000A9194515521430000AA05E8329BFD06")},
        {"1234567", QStringLiteral("1234567"), N, 0, 0, 0, 0,
         QStringLiteral("0011000B915155214365F70000AA0731D98C56B3DD00")},
        {"c cedilla", QStringLiteral("\u00E7"), N, 0, 0, 0, 0, QStringLiteral("0011000B915155214365F70000AA0120")},
        {"reference 0", QStringLiteral("hello"), N, 0, 2, 1, 0,
         QStringLiteral("0011000B915155214365F70000AA05E8329BFD06")},
        {"negative reference", QStringLiteral("hello"), N, -3, 2, 1, 0,
         QStringLiteral("0011000B915155214365F70000AA05E8329BFD06")},
        {"empty number", QStringLiteral("hello"), QString(), 0, 0, 0, 0,
         QStringLiteral("00110000910000AA05E8329BFD06")},
        {"octets", QStringLiteral("AB\u00E9"), N, 0, 0, 0, 4, QStringLiteral("0011000B915155214365F70004AA034142E9")},
        {"surrogate pair UCS-2", QStringLiteral("\U0001F600"), N, 0, 0, 0, 8,
         QStringLiteral("0011000B915155214365F70008AA04D83DDE00")},
        {"empty text", QString(), N, 0, 0, 0, 0, QStringLiteral("0011000B915155214365F70000AA00")},
        {"empty text with header", QString(), N, 1, 1, 1, 0,
         QStringLiteral("0051000B915155214365F70000AA07050003010101")},
        {"refs at 255", QStringLiteral("Hi"), N, 255, 255, 255, 8,
         QStringLiteral("0051000B915155214365F70008AA0A050003FFFFFF00480069")},
        // Refused: nothing is sent.
        {"non-digit number", QStringLiteral("hello"), QStringLiteral("1555x"), 0, 0, 0, 0, QString()},
        {"plus sign", QStringLiteral("hello"), QStringLiteral("+15551234567"), 0, 0, 0, 0, QString()},
        {"non-ASCII digit", QStringLiteral("hello"), QStringLiteral("\u0661\u0662"), 0, 0, 0, 0, QString()},
        {"21 digits", QStringLiteral("hello"), QStringLiteral("123456789012345678901"), 0, 0, 0, 0, QString()},
        {"reference 256", QStringLiteral("hello"), N, 256, 2, 1, 0, QString()},
        {"total 256", QStringLiteral("hello"), N, 1, 256, 1, 0, QString()},
        {"sequence 256", QStringLiteral("hello"), N, 1, 2, 256, 0, QString()},
        {"coding 256", QStringLiteral("hello"), N, 0, 0, 0, 256, QString()},
        {"256 septets", QString(256, u'a'), N, 0, 0, 0, 0, QString()},
        {"256 octets", QString(128, u'a'), N, 0, 0, 0, 8, QString()},
    };
    for (const EncodeCase &c : cases)
        EXPECT_EQ(encode(c), c.pdu) << c.name;
}

TEST(StringToPDUTest, TwentyDigitsAndTheLongestTextsFit)
{
    const QString pdu = StringToPDU().Convert(QString(160, u'a'), QStringLiteral("12345678901234567890"), QString(),
                                              0, 0, 0, 0);
    ASSERT_FALSE(pdu.isEmpty());
    EXPECT_TRUE(pdu.startsWith(QStringLiteral("0011001491214365870921436587090000AAA0")));
    EXPECT_EQ((pdu.size() - 2) / 2, 18 + 140);
    // 153 septets plus the header fill one 7-bit part exactly.
    const QString part = StringToPDU().Convert(QString(153, u'a'), N, QString(), 9, 2, 1, 0);
    EXPECT_EQ(part.mid(28, 2), QStringLiteral("A0"));
}

TEST(StringToPDUTest, ByReferenceArgumentsStayAndRecordHoldsTheFields)
{
    StringToPDU encoder;
    const int16_t ref = 1, total = 2, seq = 1;
    const int32_t coding = 0;
    encoder.Convert(QStringLiteral("Hi"), N, QStringLiteral("ignored"), ref, total, seq, coding);
    EXPECT_EQ(ref, 1);
    EXPECT_EQ(coding, 0);
    EXPECT_EQ(encoder.UDHL(), QStringLiteral("05"));
    const SMS_SUBMIT &r = encoder.record();
    EXPECT_EQ(r.Octet1, QStringLiteral("51"));
    EXPECT_EQ(r.AddressLength, QStringLiteral("0B"));
    EXPECT_EQ(r.Address, QStringLiteral("5155214365F7"));
    EXPECT_EQ(r.UserDataLength, QStringLiteral("09"));
    EXPECT_EQ(r.UserData, QStringLiteral("0500030102019069"));
    EXPECT_EQ(StringToPDU().UDHL(), QString());
}

} // namespace
