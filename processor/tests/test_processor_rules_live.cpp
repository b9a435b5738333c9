#include "processor/tests/ProcessorLiveTest.h"

#include <QSqlQuery>

#include <functional>

using namespace QOVAMessageProcessor;

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd HH:mm:ss"));
}

QStringList replies(ProcessorTestBed &bed)
{
    QStringList texts;
    QSqlQuery q = bed.db().exec(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL ORDER BY ID"));
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

struct PriorityCase {
    const char *name;
    // Adds the rules; receive is account 1, reply account 2.
    std::function<void(ProcessorTestBed &)> rules;
    const char *from;
    const char *text;
    const char *time;
    QStringList expectedReplies;
    int ruleStat;
};

TEST_F(ProcessorLiveTest, RulesByPriority)
{
    const PriorityCase cases[] = {
        {"sender", [](ProcessorTestBed &b) {
             StoredRule r = replying("P", 2);
             r.people = StoredRule::Condition{false, true, false, {"555"}};
             b.addRule("people", 1, r);
         }, "+1555", "hi", "10:15:00", {"P"}, 2},
        {"sender not matching", [](ProcessorTestBed &b) {
             StoredRule r = replying("P", 2);
             r.people = StoredRule::Condition{false, true, false, {"555"}};
             b.addRule("people", 1, r);
         }, "556", "hi", "10:15:00", {}, 3},
        {"receiving connection", [](ProcessorTestBed &b) {
             StoredRule r = replying("A", 2);
             r.accounts = StoredRule::Condition{false, true, false, {"1"}};
             b.addRule("accounts", 1, r);
             StoredRule other = replying("B", 2);
             other.accounts = StoredRule::Condition{false, true, false, {"12"}};
             b.addRule("other", 2, other);
         }, "555", "hi", "10:15:00", {"A"}, 2},
        {"words as command", [](ProcessorTestBed &b) {
             StoredRule r = replying("W", 2);
             r.words = StoredRule::Condition{false, true, true, {"BAL"}};
             b.addRule("words", 1, r);
         }, "555", "bal 100", "10:15:00", {"W"}, 2},
        {"date window inside", [](ProcessorTestBed &b) {
             StoredRule r = replying("D", 2);
             r.dateWindow = StoredRule::DateWindow{at("20240301 09:00:00"), at("20240331 17:00:00")};
             b.addRule("window", 1, r);
         }, "555", "hi", "10:15:00", {"D"}, 2},
        {"date window outside the hours", [](ProcessorTestBed &b) {
             StoredRule r = replying("D", 2);
             r.dateWindow = StoredRule::DateWindow{at("20240301 09:00:00"), at("20240331 17:00:00")};
             b.addRule("window", 1, r);
         }, "555", "hi", "18:00:00", {}, 3},
        {"two rules in priority order", [](ProcessorTestBed &b) {
             b.addRule("second", 2, replying("Second", 2));
             b.addRule("first", 1, replying("First", 2));
         }, "555", "hi", "10:15:00", {"First", "Second"}, 2},
        {"ignore further rules", [](ProcessorTestBed &b) {
             b.addRule("second", 2, replying("Second", 2));
             StoredRule first = replying("First", 2);
             first.ignoreFurtherRules = true;
             b.addRule("first", 1, first);
         }, "555", "hi", "10:15:00", {"First"}, 2},
        {"inactive and deleted rules", [](ProcessorTestBed &b) {
             b.addRule("inactive", 1, replying("I", 2), 0, 0);
             b.addRule("deleted", 2, replying("X", 2), 1, 1);
         }, "555", "hi", "10:15:00", {}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db->truncateAll();
        ASSERT_EQ(bed->addAccount("in"), 1);
        ASSERT_EQ(bed->addAccount("out", "SRC", 1, 1), 2);
        c.rules(*bed);
        const int id = bed->addReceived(1, c.from, c.text, 0, 0, "2024-03-15", c.time);
        ASSERT_EQ(start(), 1);
        ASSERT_TRUE(handled(id));
        EXPECT_EQ(bed->codes(id), std::make_pair(c.ruleStat, 4));
        EXPECT_EQ(replies(*bed), c.expectedReplies);
        stop();
    }
}

TEST_F(ProcessorLiveTest, EachAction)
{
    const int in = bed->addAccount("Inbound");
    const int three = bed->addAccount("Out", "SRC3", 1, 9);
    ASSERT_EQ(three, 2);
    bed->addContact("555", "Anna");
    bed->addContact("666", QVariant());

    StoredRule dist;
    dist.words = StoredRule::Condition{false, true, true, {"DIST"}};
    dist.ignoreFurtherRules = true;
    const int distRule = bed->addRawRule("dist", 1, *writeQueryParam(dist), "<DIST>4;;5; </DIST><IGNOREFURTHERRULES>YES</IGNOREFURTHERRULES>");
    (void)distRule;

    StoredRule reply = replying("Thanks", three);
    reply.words = StoredRule::Condition{false, true, true, {"REPLY"}};
    reply.ignoreFurtherRules = true;
    bed->addRule("reply", 2, reply);

    StoredRule alert;
    alert.words = StoredRule::Condition{false, true, true, {"HI"}};
    alert.alert = StoredRule::Alert{"@@SENDER@@ wrote: @@SMS@@", QString::number(three), {"111", "+222"}};
    alert.ignoreFurtherRules = true;
    bed->addRawRule("alert", 3, *writeQueryParam(alert),
                    "<ALERT>@@SENDER@@ wrote: @@SMS@@;2;111;abc;+222;</ALERT><IGNOREFURTHERRULES>YES</IGNOREFURTHERRULES>");

    StoredRule del;
    del.words = StoredRule::Condition{false, true, true, {"DEL"}};
    del.distUsers = QStringList{"7"};
    del.deleteMessage = true;
    bed->addRule("delete", 4, del);

    StoredRule stopOnly;
    stopOnly.words = StoredRule::Condition{false, true, true, {"STOP"}};
    stopOnly.ignoreFurtherRules = true;
    bed->addRule("stop", 5, stopOnly);

    StoredRule unknown = replying("Lost", 99);
    unknown.words = StoredRule::Condition{false, true, true, {"LOST"}};
    unknown.alert = StoredRule::Alert{"Alert @@SMS@@", QString::number(three), {"333"}};
    unknown.ignoreFurtherRules = true;
    bed->addRule("unknown connection", 6, unknown);

    // Reached by every message the rules above did not stop.
    bed->addRule("catch", 9, replying("Later", three));

    const int distFromContact = bed->addReceived(in, "555", "dist now");
    const int distNullName = bed->addReceived(in, "666", "dist now");
    const int distNoContact = bed->addReceived(in, "777", "dist now");
    const int replied = bed->addReceived(in, "555", "reply please");
    const int alerted = bed->addReceived(in, "555", "hi");
    const int deleted = bed->addReceived(in, "555", "del");
    const int stopped = bed->addReceived(in, "555", "stop");
    const int lost = bed->addReceived(in, "555", "lost x");
    const QString cyrillic = QStringLiteral("dist Привет, мир");
    const int wide = bed->addReceived(in, "888", cyrillic);

    ASSERT_EQ(start(), 1);
    for (int id : {distFromContact, distNullName, distNoContact, replied, alerted, stopped, lost, wide})
        ASSERT_TRUE(handled(id)) << id;
    ASSERT_TRUE(waitUntil([&] { return bed->codes(deleted).first == 99; }));

    // Distribution: two rows per message, users 4 and 5, the contact's name or the number.
    QSqlQuery inbox = db->exec(QStringLiteral("SELECT MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, ACCOUNTNAME, MESSAGE_FROM, "
                                              "CONTACTNAME, MESSAGE_TEXT FROM SMS_USERMESSAGE WHERE USER_ID IN (4, 5) "
                                              "ORDER BY ID"));
    QStringList rows;
    while (inbox.next()) {
        QStringList fields;
        for (int i = 0; i < 8; ++i)
            fields << inbox.value(i).toString();
        rows << fields.join(u'|');
    }
    const auto row = [&](int id, int user, const char *from, const QString &name, const QString &text) {
        return QStringLiteral("%1|0|%2|%3|Inbound|%4|%5|%6").arg(id).arg(user).arg(in).arg(QString::fromLatin1(from), name, text);
    };
    EXPECT_EQ(rows, (QStringList{row(distFromContact, 4, "555", "Anna", "dist now"), row(distFromContact, 5, "555", "Anna", "dist now"),
                                 row(distNullName, 4, "666", "666", "dist now"), row(distNullName, 5, "666", "666", "dist now"),
                                 row(distNoContact, 4, "777", "777", "dist now"), row(distNoContact, 5, "777", "777", "dist now"),
                                 row(wide, 4, "888", "888", cyrillic), row(wide, 5, "888", "888", cyrillic)}));

    // Reply: one row through connection 3's sender data; alert: "abc" skipped.
    QSqlQuery queue = db->exec(QStringLiteral("SELECT USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, SENDER_ADDRESS, "
                                              "ADDR_TON, ADDR_NPI, MESSAGE_STATUS FROM SMS_MESSAGE_POOL ORDER BY ID"));
    QStringList queued;
    while (queue.next()) {
        QStringList fields;
        for (int i = 0; i < 9; ++i)
            fields << queue.value(i).toString();
        queued << fields.join(u'|');
    }
    EXPECT_EQ(queued, (QStringList{"1|2|9998|555|Thanks|SRC3|1|9|0", "1|2|9998|111|555 wrote: hi|SRC3|1|9|0",
                                   "1|2|9998|+222|555 wrote: hi|SRC3|1|9|0", "1|2|9998|333|Alert lost x|SRC3|1|9|0"}));

    // Delete: the inbox row was written first; stop: nothing written; every matched message is 2.
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE USER_ID = 7 AND MESSAGE_ID = ?", {deleted}), 1);
    for (int id : {distFromContact, replied, alerted, stopped, lost, wide})
        EXPECT_EQ(bed->codes(id).first, 2) << id;
    EXPECT_TRUE(log().contains(QStringLiteral("Rule %1: connection 99 not found, reply not queued for Message %2")
                                   .arg(bed->value("SELECT ID FROM SMS_RULES WHERE NAME = 'unknown connection'").toString())
                                   .arg(lost)));
}

TEST_F(ProcessorLiveTest, CyrillicAlert)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    StoredRule alert;
    alert.alert = StoredRule::Alert{"От @@SENDER@@: @@SMS@@", QString::number(out), {"111"}};
    bed->addRule("alert", 1, alert);
    const int id = bed->addReceived(in, "555", QStringLiteral("Привет"));
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(id));
    EXPECT_EQ(bed->value("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL").toString(), QStringLiteral("От 555: Привет"));
}

TEST_F(ProcessorLiveTest, FailedRuleIsFinalAndNotRepeated)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    bed->addRule("reply", 1, replying("Once", out));
    // A distribution user id that is no number, as raw text (the writer refuses it).
    bed->addRawRule("broken", 2, "", "<DIST>x</DIST>");
    const int id = bed->addReceived(in, "555", "hi");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(id));
    EXPECT_EQ(bed->codes(id), std::make_pair(-1, 4));
    letPollsRun(6);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"), 1);
    EXPECT_EQ(bed->codes(id), std::make_pair(-1, 4));
    EXPECT_TRUE(log().contains(QStringLiteral("Error while applying Rule : ")));
}

TEST_F(ProcessorLiveTest, CodesWithoutRulesOrProcessors)
{
    const int in = bed->addAccount("in");
    const int overTwo = bed->addReceived(in, "555", "a", 2, 0);
    const int failed = bed->addReceived(in, "555", "b", -1, 0);
    const int agentFailed = bed->addReceived(in, "555", "c", 0, -1);
    const int done = bed->addReceived(in, "555", "d", 3, 3);
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(agentFailed).first == 4; }));
    ASSERT_TRUE(waitUntil([&] { return bed->codes(failed).second == 4; }));
    EXPECT_EQ(bed->codes(overTwo), std::make_pair(4, 4));
    EXPECT_EQ(bed->codes(failed), std::make_pair(-1, 4));
    EXPECT_EQ(bed->codes(agentFailed), std::make_pair(4, -1));
    EXPECT_EQ(bed->codes(done), std::make_pair(3, 3));
}

TEST_F(ProcessorLiveTest, MalformedRuleSkippedOthersLoaded)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    const int broken = bed->addRawRule("broken", 1, "", "<REPLY>no semicolon</REPLY>");
    const int good = bed->addRule("good", 2, replying("Good", out));
    const int id = bed->addReceived(in, "555", "hi");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(manager->GetData().section(QStringLiteral("<RULES>"), 1).section(QStringLiteral("</RULES>"), 0, 0),
              QStringLiteral("%1,%2").arg(broken).arg(good));
    ASSERT_TRUE(handled(id));
    EXPECT_EQ(bed->codes(id).first, 2);
    EXPECT_EQ(replies(*bed), QStringList{"Good"});
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("Error loading Server Rules. Sub: LoadServerRules")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rule %1: The REPLY section has no").arg(broken)));
}

} // namespace

namespace {

TEST_F(ProcessorLiveTest, OverLongValues)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    StoredRule alert;
    alert.words = StoredRule::Condition{false, true, true, {"LONG"}};
    alert.alert = StoredRule::Alert{"@@SMS@@", QString::number(out), {"111"}};
    alert.distUsers = QStringList{"4"};
    alert.ignoreFurtherRules = true;
    bed->addRule("alert", 1, alert);
    bed->addRule("reply", 2, replying("Hello", out));
    const QString longText = QStringLiteral("long ") + QString(1195, u'x');
    const int cut = bed->addReceived(in, "555", longText);
    const int tooLongSender = bed->addReceived(in, "555", "short");
    db->exec("ALTER TABLE SMS_MESSAGE_POOL_IN MODIFY MESSAGE_FROM VARCHAR(30)");
    db->exec("UPDATE SMS_MESSAGE_POOL_IN SET MESSAGE_FROM = ? WHERE ID = ?", {QString(21, u'1'), tooLongSender});
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(cut));
    ASSERT_TRUE(handled(tooLongSender));
    // The alert is cut to 1000 characters; the inbox row keeps the whole text.
    EXPECT_EQ(bed->codes(cut).first, 2);
    EXPECT_EQ(bed->value("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL WHERE MESSAGE_TO = '111'").toString(), longText.left(1000));
    EXPECT_EQ(bed->value("SELECT MESSAGE_TEXT FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?", {cut}).toString(), longText);
    EXPECT_TRUE(log().contains(QStringLiteral("alert text longer than 1000 characters, cut to 1000 characters for Message %1").arg(cut)));
    // A reply to a number wider than its column fails the rule, for good.
    EXPECT_EQ(bed->codes(tooLongSender).first, -1);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Hello'"), 0);
}

} // namespace
