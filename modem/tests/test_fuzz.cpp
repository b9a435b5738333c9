#include "modem/MessageList.h"
#include "modem/PDUToString.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <random>

namespace {

// Inputs per run; QOVA_FUZZ_ITERATIONS raises it outside CI (1000000).
int iterations()
{
    const int n = qEnvironmentVariableIntValue("QOVA_FUZZ_ITERATIONS");
    return n > 0 ? n : 20000;
}

const QStringList Seeds{
    QStringLiteral("00040B915155214365F700009021524103500005E8329BFD06"),
    QStringLiteral("07911326040000F0040B915155214365F700009021524103500005E8329BFD06"),
    QStringLiteral("00440B915155214365F7000090215241035000090500030102019069"),
    QStringLiteral("00040B915155214365F70008902152410350000400480069"),
    QStringLiteral("000407D049B7F90D00009021524103500005E8329BFD06"),
    QStringLiteral("00440B915155214365F70000902152410350000A060804002A0201C834"),
    QStringLiteral("00440B915155214365F7000090215241035000100B05040B8423F000032A020120D3"),
    QStringLiteral("00040B915155214365F700F490215241035000024142"),
};

const char HexDigits[] = "0123456789ABCDEF";

QString mutate(QString s, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> op(0, 5);
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = s.isEmpty() ? 0 : qsizetype(rng() % quint32(s.size()));
        switch (op(rng)) {
        case 0: // a digit changed
            if (!s.isEmpty())
                s[at] = QLatin1Char(HexDigits[rng() % 16]);
            break;
        case 1: // cut short
            s.truncate(at);
            break;
        case 2: // an octet inserted
            s.insert(at, QString(QLatin1Char(HexDigits[rng() % 16])) + QLatin1Char(HexDigits[rng() % 16]));
            break;
        case 3: // a length-like octet set high
            if (at + 1 < s.size()) {
                s[at] = u'F';
                s[at + 1] = QLatin1Char(HexDigits[rng() % 16]);
            }
            break;
        case 4: // any character
            if (!s.isEmpty())
                s[at] = QChar(char16_t(rng() % 0x300));
            break;
        case 5: // a digit removed
            if (!s.isEmpty())
                s.remove(at, 1);
            break;
        }
    }
    return s;
}

QString randomHex(std::mt19937 &rng)
{
    QString s;
    const int n = int(rng() % 200);
    for (int i = 0; i < n; ++i)
        s.append(QLatin1Char(HexDigits[rng() % 16]));
    return s;
}

TEST(CodecFuzzTest, DecoderSurvivesRandomAndMutatedPdus)
{
    std::mt19937 rng(20261226);
    PDUToString decoder;
    const int n = iterations();
    int decoded = 0;
    for (int i = 0; i < n; ++i) {
        const QString pdu = (i % 3 == 0) ? randomHex(rng) : mutate(Seeds.at(i % Seeds.size()), rng);
        const SMS_DELIVER r = decoder.Convert(pdu);
        if (decoder.decodable()) {
            ++decoded;
            // Nothing decoded can be longer than the octets that carry it.
            ASSERT_LE(r.UserData.size(), pdu.size()) << pdu.toStdString();
            ASSERT_GE(decoder.UDH_total_segments(), 0);
        } else {
            ASSERT_TRUE(r.UserData.isEmpty());
        }
    }
    EXPECT_GT(decoded, 0);
}

TEST(CodecFuzzTest, ListParserSurvivesRandomListings)
{
    std::mt19937 rng(7);
    const QStringList pieces{QStringLiteral("+CMGL: "), QStringLiteral(","), QStringLiteral("\r\n"),
                             QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("OK"),
                             QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"),
                             QStringLiteral("\"a,b\""), QStringLiteral("99999999999999999999"),
                             Seeds.front(), QStringLiteral(" "), QString(QChar(u'\0'))};
    const int n = qMax(1, iterations() / 4);
    for (int i = 0; i < n; ++i) {
        QString listing;
        const int parts = int(rng() % 40);
        for (int p = 0; p < parts; ++p)
            listing += pieces.at(rng() % pieces.size());
        for (const MessageList::Entry &e : MessageList::parse(listing)) {
            ASSERT_TRUE(e.status == 0 || e.status == 1);
            ASSERT_GE(e.index, 0);
            ASSERT_FALSE(e.pdu.contains(QChar(u'\0')));
        }
    }
}

} // namespace
