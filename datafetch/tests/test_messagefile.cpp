#include "datafetch/MessageFileParser.h"

#include <gtest/gtest.h>

#include <functional>

using Kind = MessageFileParser::Outcome::Kind;

namespace {

const QDateTime Created(QDate(2024, 3, 4), QTime(5, 6, 7));
const MessageFileParser::Defaults Defaults{QStringLiteral("DEFSRC"), QStringLiteral("1"), QStringLiteral("9")};

struct Case {
    const char *name;
    QByteArray bytes;
    Kind kind;
    QString reason = {}; // Rejected: the text after the file name
    std::function<void(const QueueRow &)> check = {};
};

} // namespace

TEST(MessageFileParser, FilesInOneTable)
{
    const QByteArray t100(100, 'a');
    const QByteArray t450(450, 'a');
    const Case cases[] = {
        {"empty file", "", Kind::Rejected, "). Message recipient cannot be blank."},
        {"key with blanks ignored", "to = 123\r\nmessage=Hi\r\n", Kind::Rejected, "). Message recipient cannot be blank."},
        {"minimal", "to=123\r\nmessage=Hello\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageTo, "123");
             EXPECT_EQ(r.messageText, "Hello");
             EXPECT_EQ(r.senderAddress, "DEFSRC");
             EXPECT_EQ(r.createDate, "20240304");
             EXPECT_EQ(r.createTime, "05:06:07");
             EXPECT_TRUE(r.scheduledDate.isNull());
             EXPECT_TRUE(r.scheduledTime.isNull());
             EXPECT_EQ(r.addrTon, 1);
             EXPECT_EQ(r.addrNpi, 9);
             EXPECT_EQ(r.flash + r.unicode + r.ackReqd, 0);
             EXPECT_EQ(r.customId, "");
             EXPECT_FALSE(r.customId.isNull());
         }},
        {"value ends at a second =", "TO=123\r\nMessage=a=b\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "a");
         }},
        {"continuation after message", "to=1\r\nmessage=Hello\r\nWorld\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "Hello\rWorld");
         }},
        {"continuation after to ignored", "message=Hello\r\nto=1\r\nWorld\r\n", Kind::Accepted, {},
         [](const QueueRow &r) { EXPECT_EQ(r.messageText, "Hello"); }},
        {"unknown key keeps message last", "to=1\r\nmessage=Hello\r\nfoo=bar\r\nWorld\r\n", Kind::Accepted, {},
         [](const QueueRow &r) { EXPECT_EQ(r.messageText, "Hello\rWorld"); }},
        {"repeated keys append", "to=12\r\nto=34\r\nmessage=x\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageTo, "1234");
         }},
        {"flash twice", "to=1\r\nmessage=x\r\nflash=1\r\nflash=1\r\n", Kind::Rejected, "). Flash not 0 or 1."},
        {"flash half", "to=1\r\nmessage=x\r\nflash=.5\r\n", Kind::Rejected, "). Flash not 0 or 1."},
        {"flash not numeric", "to=1\r\nmessage=x\r\nflash=y\r\n", Kind::Error},
        {"flash and unicode 100", "to=1\r\nflash=1\r\nunicode=1\r\nmessage=" + t100 + "\r\n", Kind::Rejected,
         "). Message Text too long. Limit for FLASH messages - 70 characters."},
        {"unicode 197", "to=1\r\nunicode=1\r\nmessage=" + QByteArray(197, 'u') + "\r\n", Kind::Rejected,
         "). Message Text too long. Limit for UNICODE messages - 196 characters."},
        {"unicode flag 2", "to=1\r\nmessage=x\r\nunicode=2\r\n", Kind::Rejected, "). Unicode not 0 or 1."},
        {"ackrequired 1", "to=1\r\nmessage=x\r\nackrequired=1\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.ackReqd, 1);
         }},
        {"ackrequired 3", "to=1\r\nmessage=x\r\nackrequired=3\r\n", Kind::Rejected, "). AckRequired not 0 or 1."},
        {"message 450", "to=1\r\nmessage=" + t450 + "\r\n", Kind::Accepted},
        {"message 451 while reading", "to=1\r\nmessage=" + t450 + "\r\nb\r\nto=x\r\n", Kind::Rejected,
         "). Message too long."},
        {"30 February", "to=1\r\nmessage=x\r\nscheduleddatetime=20240230101010\r\n", Kind::Rejected,
         "). Invalid Scheduled date/time format."},
        {"hour 24", "to=1\r\nmessage=x\r\nscheduleddatetime=20240131240000\r\n", Kind::Rejected,
         "). Invalid Scheduled date/time format."},
        {"13 digits", "to=1\r\nmessage=x\r\nscheduleddatetime=2024013123595\r\n", Kind::Rejected,
         "). Invalid Scheduled date/time format."},
        {"31 January 23:59:59", "to=1\r\nmessage=x\r\nscheduleddatetime=20240131235959\r\n", Kind::Accepted, {},
         [](const QueueRow &r) {
             EXPECT_EQ(r.scheduledDate.toString(), "20240131");
             EXPECT_EQ(r.scheduledTime.toString(), "23:59:59");
         }},
        {"customid 0", "to=1\r\nmessage=x\r\ncustomid=0\r\n", Kind::Rejected, "). Custom id should be greater than 0."},
        {"customid 17", "to=1\r\nmessage=x\r\ncustomid=17\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.customId, "17");
         }},
        {"customid 21 characters", "to=1\r\nmessage=x\r\ncustomid=" + QByteArray(21, '7') + "\r\n", Kind::Rejected,
         "). Custom id too long."},
        {"customid text", "to=1\r\nmessage=x\r\ncustomid=abc\r\n", Kind::Error},
        {"sender 22 digits", "to=1\r\nmessage=x\r\nsender_address=" + QByteArray(22, '1') + "\r\n", Kind::Rejected,
         "). Numeric sender address cannot contain more than 21 characters."},
        {"sender 12 letters", "to=1\r\nmessage=x\r\nsender_address=" + QByteArray(12, 'S') + "\r\n", Kind::Rejected,
         "). Alpha numeric sender address cannot contain more than 11 characters."},
        {"sender 11 letters", "to=1\r\nmessage=x\r\nsender_address=ORVANTE\r\n", Kind::Accepted, {},
         [](const QueueRow &r) { EXPECT_EQ(r.senderAddress, "ORVANTE"); }},
        {"empty destton", "to=1\r\nmessage=x\r\ndestton=\r\n", Kind::Rejected, "). DestTON not numeric."},
        {"destton 1.5", "to=1\r\nmessage=x\r\ndestton=1.5\r\n", Kind::Rejected, "). DestTON not numeric."},
        {"destnpi 1e3", "to=1\r\nmessage=x\r\ndestnpi=1e3\r\n", Kind::Rejected, "). DestNPI not numeric."},
        {"destnpi -1", "to=1\r\nmessage=x\r\ndestnpi=-1\r\n", Kind::Rejected, "). DestNPI not numeric."},
        {"dest given", "to=1\r\nmessage=x\r\ndestton=5\r\ndestnpi=0\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.addrTon, 5);
             EXPECT_EQ(r.addrNpi, 0);
         }},
        {"recipient not numeric", "to=12a\r\n", Kind::Rejected, "). Recipient number not numeric."},
        {"recipient 20 trimmed", "to= " + QByteArray(20, '9') + " \r\nmessage=x\r\n", Kind::Accepted, {},
         [](const QueueRow &r) { EXPECT_EQ(r.messageTo, QString(20, u'9')); }},
        {"recipient 21", "to=" + QByteArray(21, '9') + "\r\nmessage=x\r\n", Kind::Rejected, "). Recipient number too long."},
        {"blank text", "to=1\r\nmessage=   \r\n", Kind::Rejected, "). Message text cannot be blank."},
        {"Windows-1252", "to=1\r\nmessage=\x80 5\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, QStringLiteral("\u20AC 5"));
         }},
        {"UTF-8 with BOM", "\xEF\xBB\xBFto=1\r\nmessage=\xE2\x82\xAC\r\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageTo, "1");
             EXPECT_EQ(r.messageText, QStringLiteral("\u20AC"));
         }},
        {"LF only", "to=1\nmessage=a\nb\n", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "a\rb");
         }},
        {"lone CR", "to=1\rmessage=a\rb", Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "a\rb");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageFileParser::Outcome out =
            MessageFileParser::parse(c.bytes, QStringLiteral("m1.txt"), Created, Defaults);
        ASSERT_EQ(int(out.kind), int(c.kind)) << out.logLine.toStdString();
        if (c.kind == Kind::Rejected) {
            EXPECT_EQ(out.logLine, QStringLiteral("Message Rejected (m1.txt") + c.reason);
        }
        if (c.check)
            c.check(out.row);
    }
}
