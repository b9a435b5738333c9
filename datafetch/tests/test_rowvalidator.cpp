#include "datafetch/RowValidator.h"

#include <gtest/gtest.h>

#include <functional>

using Kind = RowValidator::Outcome::Kind;

namespace {

const QVariant Null = QVariant(QMetaType::fromType<QString>());
const QDateTime Now(QDate(2024, 5, 6), QTime(7, 8, 9));

struct Case {
    const char *name;
    QHash<QString, QString> mapping; // added to MESSAGE_TEXT=TXT, MESSAGE_TO=PHONE
    QHash<QString, QVariant> row;    // added to TXT=Hello, PHONE=123, CODE=17
    Kind kind;
    QString reason = {}; // Rejected: the rule's text after the label; Error: part of the description
    std::function<void(const QueueRow &)> check = {};
    QString idColumn = QStringLiteral("CODE");
};

RowValidator::Outcome run(const Case &c)
{
    RowValidator::Settings s;
    s.columnMap = {{"MESSAGE_TEXT", "TXT"}, {"MESSAGE_TO", "PHONE"}};
    for (auto it = c.mapping.begin(); it != c.mapping.end(); ++it)
        s.columnMap[it.key()] = it.value();
    s.idColumn = c.idColumn;
    s.defaultSourceAddr = QStringLiteral("DEFSRC");
    s.defaultDestAddrTon = QStringLiteral("1");
    s.defaultDestAddrNpi = QStringLiteral("9");
    QHash<QString, QVariant> row = {{"TXT", QStringLiteral("Hello")}, {"PHONE", QStringLiteral("123")}, {"CODE", 17}};
    for (auto it = c.row.begin(); it != c.row.end(); ++it)
        row[it.key()] = it.value();
    const RowValidator v(s);
    return v.check(
        [&](const QString &column) -> std::optional<QVariant> {
            if (!row.contains(column))
                return std::nullopt;
            return row.value(column);
        },
        Now);
}

} // namespace

TEST(RowValidator, RowLabel)
{
    EXPECT_EQ(RowValidator::RowLabel(QStringLiteral("17"), true, QStringLiteral("Hello"), QStringLiteral("123")),
              QStringLiteral("Message Identifier -  ID : 17 Message Text : Hello Recipient : 123"));
    EXPECT_EQ(RowValidator::RowLabel(QString(), false), QStringLiteral("Message Identifier -  ID : N.A."));
}

TEST(RowValidator, RulesInTheirOrder)
{
    const QString s70(70, u'a'), s71(71, u'a'), s196(196, u'a'), s197(197, u'a'), s450(450, u'a'), s451(451, u'a');
    const Case cases[] = {
        {"defaults", {}, {}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "Hello");
             EXPECT_EQ(r.messageTo, "123");
             EXPECT_EQ(r.senderAddress, "DEFSRC");
             EXPECT_EQ(r.createDate, "20240506");
             EXPECT_EQ(r.createTime, "07:08:09");
             EXPECT_TRUE(r.scheduledDate.isNull());
             EXPECT_TRUE(r.scheduledTime.isNull());
             EXPECT_EQ(r.unicode + r.ackReqd + r.flash, 0);
             EXPECT_EQ(r.addrTon, 1);
             EXPECT_EQ(r.addrNpi, 9);
             EXPECT_EQ(r.customId, "0");
         }},
        {"text unmapped", {{"MESSAGE_TEXT", ""}}, {}, Kind::Rejected, "MESSAGE TEXT cannot be blank."},
        {"text Null queued empty", {}, {{"TXT", Null}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, "");
         }},
        {"text kept untrimmed", {}, {{"TXT", " Hi "}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageText, " Hi ");
         }},
        {"recipient unmapped", {{"MESSAGE_TO", ""}}, {}, Kind::Rejected, "Recipient mobile no. not found."},
        {"recipient 15", {}, {{"PHONE", QString(15, u'9')}}, Kind::Accepted},
        {"recipient 16", {}, {{"PHONE", QString(16, u'9')}}, Kind::Rejected,
         "Recipient number too long. (Limit - 15 characters."},
        {"recipient plus", {}, {{"PHONE", " +123 "}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.messageTo, "+123");
         }},
        {"recipient 12a", {}, {{"PHONE", "12a"}}, Kind::Rejected, "Mobile no. must be numeric."},
        {"recipient Null", {}, {{"PHONE", Null}}, Kind::Rejected, "Mobile no. must be numeric."},
        {"sender numeric 21", {{"SENDER_ADDRESS", "SND"}}, {{"SND", QString(21, u'1')}}, Kind::Accepted},
        {"sender numeric 22", {{"SENDER_ADDRESS", "SND"}}, {{"SND", QString(22, u'1')}}, Kind::Rejected,
         "Sender address too long. Limit(Numeric-21 , Alphanumeric-11)"},
        {"sender alpha 11", {{"SENDER_ADDRESS", "SND"}}, {{"SND", QString(11, u'x')}}, Kind::Accepted},
        {"sender alpha 12", {{"SENDER_ADDRESS", "SND"}}, {{"SND", QString(12, u'x')}}, Kind::Rejected,
         "Sender address too long. Limit(Numeric-21 , Alphanumeric-11)"},
        {"sender mapped Null", {{"SENDER_ADDRESS", "SND"}}, {{"SND", Null}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.senderAddress, "");
         }},
        {"create date alone", {{"CREATE_DATE", "CD"}}, {{"CD", QDate(2023, 2, 28)}}, Kind::Accepted, {},
         [](const QueueRow &r) {
             EXPECT_EQ(r.createDate, "20230228");
             EXPECT_EQ(r.createTime, "00:00:00");
         }},
        {"create date with time keeps the date", {{"CREATE_DATE", "CD"}}, {{"CD", "2023-02-28 13:14:15"}},
         Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.createDate, "20230228");
             EXPECT_EQ(r.createTime, "00:00:00");
         }},
        {"create time 7:05 has two parts", {{"CREATE_TIME", "CT"}}, {{"CT", "7:05"}}, Kind::Rejected,
         "Invalid value for Create Time."},
        {"create time formatted", {{"CREATE_TIME", "CT"}}, {{"CT", "7:05:00"}}, Kind::Accepted, {},
         [](const QueueRow &r) { EXPECT_EQ(r.createTime, "07:05:00"); }},
        {"create time empty", {{"CREATE_TIME", "CT"}}, {{"CT", ""}}, Kind::Rejected, "Invalid value for Create Time."},
        {"schedule date empty", {{"SCHEDULED_DATE", "SD"}, {"SCHEDULED_TIME", "ST"}}, {{"SD", ""}, {"ST", Null}},
         Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_TRUE(r.scheduledDate.isNull());
             EXPECT_TRUE(r.scheduledTime.isNull());
         }},
        {"schedule date alone", {{"SCHEDULED_DATE", "SD"}}, {{"SD", "31/12/2024"}}, Kind::Accepted, {},
         [](const QueueRow &r) {
             EXPECT_EQ(r.scheduledDate.toString(), "20241231");
             EXPECT_EQ(r.scheduledTime.toString(), "00:00:00");
         }},
        {"schedule date 30 February", {{"SCHEDULED_DATE", "SD"}}, {{"SD", "2024-02-30"}}, Kind::Rejected,
         "Invalid value for scheduled Date.(Please enter valid scheduled date)."},
        {"schedule time 7:05", {{"SCHEDULED_DATE", "SD"}, {"SCHEDULED_TIME", "ST"}}, {{"SD", "2024-02-29"}, {"ST", "7:05"}},
         Kind::Accepted, {}, [](const QueueRow &r) { EXPECT_EQ(r.scheduledTime.toString(), "07:05:00"); }},
        {"schedule time 25:00", {{"SCHEDULED_TIME", "ST"}}, {{"ST", "25:00"}}, Kind::Rejected,
         "Invalid value for Scheduled Time."},
        {"unicode 2", {{"UNICODE", "U"}}, {{"U", "2"}}, Kind::Rejected, "Invalid value for Unicode.(Allowed values - 0, 1)."},
        {"ackreqd x", {{"ACKREQD", "A"}}, {{"A", "x"}}, Kind::Rejected, "Invalid value for ACKREQD.(Allowed values 0, 1)."},
        {"flash 2 before the length", {{"FLASH", "F"}}, {{"F", "2"}, {"TXT", s451}}, Kind::Rejected,
         "Invalid value for FLASH.(Allowed values 0, 1)."},
        {"flash Null is 0", {{"FLASH", "F"}}, {{"F", Null}}, Kind::Accepted},
        {"flash 70", {{"FLASH", "F"}}, {{"F", 1}, {"TXT", s70}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.flash, 1);
         }},
        {"flash 71 whatever unicode", {{"FLASH", "F"}, {"UNICODE", "U"}}, {{"F", "1"}, {"U", "1"}, {"TXT", s71}},
         Kind::Rejected, "Message Text too long.(Limit for FLASH messages - 70 characters.)"},
        {"unicode 196", {{"UNICODE", "U"}}, {{"U", "1"}, {"TXT", s196}}, Kind::Accepted},
        {"unicode 197", {{"UNICODE", "U"}}, {{"U", "1"}, {"TXT", s197}}, Kind::Rejected,
         "Message Text too long.(Limit for UNICODE messages - 196 characters.)"},
        {"normal 450", {}, {{"TXT", s450}}, Kind::Accepted},
        {"normal 451", {}, {{"TXT", s451}}, Kind::Rejected,
         "Message Text too long.(Limit for NORMAL messages - 450 characters.)"},
        {"custom id mapped", {{"CUSTOM_ID", "C"}}, {{"C", " 17 "}}, Kind::Accepted, {}, [](const QueueRow &r) {
             EXPECT_EQ(r.customId, "17");
         }},
        {"custom id 21", {{"CUSTOM_ID", "C"}}, {{"C", QString(21, u'7')}}, Kind::Error, "CUSTOM_ID"},
        {"ton x", {{"ADDR_TON", "T"}}, {{"T", "x"}}, Kind::Error, "ADDR_TON"},
        {"ton Null", {{"ADDR_TON", "T"}}, {{"T", Null}}, Kind::Error, "ADDR_TON"},
        {"npi 256", {{"ADDR_NPI", "N"}}, {{"N", 256}}, Kind::Error, "ADDR_NPI"},
        {"ton mapped", {{"ADDR_TON", "T"}, {"ADDR_NPI", "N"}}, {{"T", 5}, {"N", "0"}}, Kind::Accepted, {},
         [](const QueueRow &r) {
             EXPECT_EQ(r.addrTon, 5);
             EXPECT_EQ(r.addrNpi, 0);
         }},
        {"Null id", {}, {{"CODE", Null}}, Kind::Rejected, "Identifier value cannot be blank."},
        {"blank id", {}, {{"CODE", "  "}}, Kind::Rejected, "Identifier value cannot be blank."},
        {"no id column", {}, {{"CODE", Null}}, Kind::Accepted, {}, {}, QString()},
        {"missing field", {{"FLASH", "NOPE"}}, {}, Kind::Error, "NOPE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RowValidator::Outcome out = run(c);
        ASSERT_EQ(int(out.kind), int(c.kind));
        if (c.kind == Kind::Rejected) {
            ASSERT_EQ(out.logLines.size(), 1);
            EXPECT_EQ(out.logLines.at(0), out.label + QStringLiteral("\r\n\t\t") + c.reason);
        }
        if (c.kind == Kind::Error) {
            EXPECT_TRUE(out.error.description.contains(c.reason)) << out.error.description.toStdString();
        }
        if (c.check)
            c.check(out.row);
    }
}

TEST(RowValidator, CreateDateRejectionWritesTwoLines)
{
    for (const QVariant &value : {QVariant(QStringLiteral("")), QVariant(QStringLiteral("2024-13-01")), Null}) {
        const Case c{"create date", {{"CREATE_DATE", "CD"}}, {{"CD", value}}, Kind::Rejected};
        const RowValidator::Outcome out = run(c);
        ASSERT_EQ(int(out.kind), int(Kind::Rejected));
        EXPECT_EQ(out.logLines,
                  QStringList({"Message Identifier -  ID : 17 Message Text : Hello Recipient : 123",
                               "Invalid value for Create Date."}));
    }
}

TEST(RowValidator, LabelGrowsAsTheRowIsRead)
{
    Case c{"text unmapped", {{"MESSAGE_TEXT", ""}}, {}, Kind::Rejected};
    EXPECT_EQ(run(c).label, QStringLiteral("Message Identifier -  ID : 17"));
    c = Case{"to unmapped", {{"MESSAGE_TO", ""}}, {}, Kind::Rejected};
    EXPECT_EQ(run(c).label, QStringLiteral("Message Identifier -  ID : 17 Message Text : Hello"));
}
