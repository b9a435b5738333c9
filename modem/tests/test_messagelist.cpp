#include "modem/MessageList.h"

#include <gtest/gtest.h>

namespace {

using Entry = MessageList::Entry;

TEST(MessageListTest, ReadsEntriesLineByLine)
{
    struct Case {
        const char *name;
        QString reply;
        QList<Entry> entries;
    };
    const QList<Case> cases{
        {"statuses 0, 1 and 3",
         QStringLiteral("AT+CMGL=4\r\r\n+CMGL: 1,0,,24\r\nAAAA\r\n+CMGL: 2,1,,24\r\nBBBB\r\n+CMGL: 3,3,,24\r\nCCCC\r\n\r\nOK\r\n"),
         {{1, 0, QStringLiteral("AAAA")}, {2, 1, QStringLiteral("BBBB")}}},
        {"only OK", QStringLiteral("\r\nOK\r\n"), {}},
        {"alpha field and blanks", QStringLiteral("+CMGL:  12 , 1 ,\"Mum, home\", 30\r\nDDDD\r\nOK\r\n"),
         {{12, 1, QStringLiteral("DDDD")}}},
        {"NUL characters removed", QStringLiteral("+CMGL: 4,0,,2\r\nAB") + QChar(u'\0') + QStringLiteral("CD\r\nOK\r\n"),
         {{4, 0, QStringLiteral("ABCD")}}},
        {"malformed entries skipped, the rest read",
         QStringLiteral("+CMGL: x,0,,24\r\nAAAA\r\n+CMGL: 5\r\n+CMGL: 6,0,,24\r\n+CMGL: 7,0,,24\r\nEEEE\r\n+CMGL: 8,1,,24\r\n"),
         {{7, 0, QStringLiteral("EEEE")}}},
        {"entry without its PDU before OK", QStringLiteral("+CMGL: 9,0,,24\r\nOK\r\n"), {}},
        {"LF only", QStringLiteral("+CMGL: 1,0,,24\nAAAA\nOK\n"), {{1, 0, QStringLiteral("AAAA")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageList::parse(c.reply), c.entries) << c.name;
}

} // namespace
