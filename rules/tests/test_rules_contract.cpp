#include "platform/db/DbConnection.h"
#include "processor/RuleTable.h"
#include "processor/tests/ProcessorLiveTest.h"
#include "rules/RuleEditorModel.h"
#include "rules/RulesData.h"

#include <QSqlQuery>

#include <functional>

using QOVAMessageProcessor::RuleTable;

void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace {

// Rules saved the way the editor's OK saves them, run by a processor on the
// same database.
class RulesContractTest : public ProcessorLiveTest
{
protected:
    // Connection 1 receives, 2 sends; user "desk" reads the inbox.
    void prepare()
    {
        db->truncateAll();
        ASSERT_EQ(bed->addAccount(QStringLiteral("in")), 1);
        ASSERT_EQ(bed->addAccount(QStringLiteral("out"), QStringLiteral("SRC"), 1, 1), 2);
        desk = bed->addUser(QStringLiteral("desk"));
        ASSERT_TRUE(connection.isOpen() || connection.open(db->connectionString())) << connection.lastError().toStdString();
    }

    int save(const RuleEditorModel &model)
    {
        RulesData data(connection);
        RuleEditorModel::Failure failure{RuleEditorModel::Field::Name, QString()};
        const auto values = model.values(RuleEditorModel::Offer::from(data.connections(), data.users()), &failure);
        EXPECT_TRUE(values) << failure.text.toStdString();
        return values ? data.insert(*values) : 0;
    }

    // The stored row read back by the processor's own reader.
    RuleTable::Row stored(int id)
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT QUERYPARAM, ACTIONPARAM FROM SMS_RULES WHERE ID = ?"), {id});
        RuleTable::Row row = RuleTable::emptyRow(QString::number(id));
        QString reason;
        EXPECT_TRUE(q.next());
        EXPECT_TRUE(RuleTable::readRow(QString::number(id), q.value(0).toString(), q.value(1).toString(), row, &reason))
            << reason.toStdString();
        return row;
    }

    QStringList queued(const char *column = "MESSAGE_TEXT")
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT %1 FROM SMS_MESSAGE_POOL ORDER BY ID").arg(QLatin1String(column)));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static RuleEditorModel replying(const char *name, const char *text)
    {
        RuleEditorModel m;
        m.name = QString::fromLatin1(name);
        m.replyTicked = true;
        m.replyText = QString::fromUtf8(text);
        m.replyAccount = QStringLiteral("2");
        m.allMessages = true;
        return m;
    }

    DbConnection connection;
    int desk = 0;
};

struct Case {
    const char *name;
    std::function<RuleEditorModel()> make;
    std::vector<std::pair<RuleTable::Column, const char *>> cells; // besides the reply's
    const char *from;
    const char *text;
    int ruleStat;
    QStringList replies;
};

TEST_F(RulesContractTest, EachConditionAsTheEditorShowsIt)
{
    const auto with = [](const char *text, const std::function<void(RuleEditorModel &)> &change) {
        return [=] {
            RuleEditorModel m = replying("rule", text);
            m.allMessages = false;
            change(m);
            return m;
        };
    };
    const Case cases[] = {
        {"sender contained", with("P", [](RuleEditorModel &m) { m.people = {true, false, true, false, {" 555 "}}; }),
         {{RuleTable::People, "<CON><ANY>555"}}, "+1555", "hi", 2, {"P"}},
        {"sender not", with("P", [](RuleEditorModel &m) { m.people = {true, true, true, false, {"555"}}; }),
         {{RuleTable::People, "<NOT><ANY>555"}}, "555", "hi", 3, {}},
        {"alphanumeric sender", with("I", [](RuleEditorModel &m) { m.people = {true, false, true, false, {"INFO"}}; }),
         {{RuleTable::People, "<CON><ANY>INFO"}}, "INFO", "hi", 2, {"I"}},
        {"receiving connection", with("C", [](RuleEditorModel &m) { m.accounts = {true, false, true, false, {"1"}}; }),
         {{RuleTable::Accounts, "<CON><ANY>1"}}, "555", "hi", 2, {"C"}},
        {"words all of", with("W", [](RuleEditorModel &m) { m.words = {true, false, false, false, {"due", "BAL"}}; }),
         {{RuleTable::Words, "<CON><ALL>due;BAL"}}, "555", "bal due", 2, {"W"}},
        {"word as command", with("W", [](RuleEditorModel &m) { m.words = {true, false, true, true, {"bal"}}; }),
         {{RuleTable::Words, "<CON><ANY><ASCOMMAND>bal"}}, "555", "check bal", 3, {}},
        {"date window", with("D", [](RuleEditorModel &m) {
             m.dateTicked = true;
             m.startDate = QDate(2024, 3, 1);
             m.endDate = QDate(2024, 3, 31);
             m.startTime = QTime(9, 0);
             m.endTime = QTime(10, 0);
         }),
         {{RuleTable::DateWindow, "20240301 09:00:00,20240331 10:00:00"}}, "555", "hi", 3, {}},
        {"all messages", with("A", [](RuleEditorModel &m) {
             m.allMessages = true;
             m.people = {true, false, true, false, {"999"}};
         }),
         {{RuleTable::AllMessages, "YES"}}, "555", "hi", 2, {"A"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const int id = save(c.make());
        RuleTable::Row expected = RuleTable::emptyRow(QString::number(id));
        expected[RuleTable::ReplyText] = c.make().replyText;
        expected[RuleTable::ReplyAccount] = QStringLiteral("2");
        for (const auto &[column, value] : c.cells)
            expected[column] = QString::fromUtf8(value);
        EXPECT_EQ(stored(id), expected);

        const int message = bed->addReceived(1, QString::fromLatin1(c.from), QString::fromLatin1(c.text), 0, 0,
                                             QStringLiteral("2024-03-15"), QStringLiteral("10:15:00"));
        ASSERT_EQ(start(), 1);
        ASSERT_TRUE(handled(message));
        EXPECT_TRUE(manager->GetData().contains(QStringLiteral("<RULES>%1</RULES>").arg(id)));
        EXPECT_EQ(bed->codes(message).first, c.ruleStat);
        EXPECT_EQ(queued(), c.replies);
        EXPECT_FALSE(log().contains(QStringLiteral("Error loading Server Rules")));
        stop();
    }
}

TEST_F(RulesContractTest, EachAction)
{
    prepare();
    RuleEditorModel dist;
    dist.name = QStringLiteral("to the desk");
    dist.words = {true, false, true, true, {"DESK"}};
    dist.distTicked = true;
    dist.distUsers = {QString::number(desk)};
    dist.stopFurther = true;
    const int distRule = save(dist);

    RuleEditorModel alert;
    alert.name = QStringLiteral("alert and delete");
    alert.words = {true, false, true, true, {"ALARM"}};
    alert.alertTicked = true;
    alert.alertText = QStringLiteral("From @@SENDER@@: @@SMS@@");
    alert.alertAccount = QStringLiteral("2");
    alert.alertNumbers = {"222", " +333 "};
    alert.deleteMessage = true;
    const int alertRule = save(alert);

    const int late = save(replying("after the others", "late"));
    EXPECT_EQ(stored(distRule)[RuleTable::DistUsers], QString::number(desk));
    EXPECT_EQ(stored(alertRule)[RuleTable::AlertNumbers], QStringLiteral("222;+333"));
    EXPECT_EQ(stored(alertRule)[RuleTable::DeleteMessage], QStringLiteral("YES"));

    const int toDesk = bed->addReceived(1, QStringLiteral("555"), QStringLiteral("desk please"));
    const int alarm = bed->addReceived(1, QStringLiteral("555"), QStringLiteral("alarm now"));
    const int other = bed->addReceived(1, QStringLiteral("555"), QStringLiteral("hello"));
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(toDesk) && handled(other));
    ASSERT_TRUE(waitUntil([&] { return bed->codes(alarm).first == 99; }));
    EXPECT_TRUE(manager->GetData().contains(QStringLiteral("<RULES>%1,%2,%3</RULES>").arg(distRule).arg(alertRule).arg(late)));
    EXPECT_EQ(bed->count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE TYPE = 0 AND USER_ID = ? AND MESSAGE_ID = ?"),
                         {desk, toDesk}),
              1);
    EXPECT_EQ(queued(), QStringList({"From 555: alarm now", "From 555: alarm now", "late"}));
    EXPECT_EQ(queued("MESSAGE_TO"), QStringList({"222", "+333", "555"}));
    EXPECT_EQ(bed->codes(toDesk).first, 2);
    EXPECT_FALSE(log().contains(QStringLiteral("Error loading Server Rules")));
}

TEST_F(RulesContractTest, OrderAfterAMoveInactiveRulesAndWholeConnectionIds)
{
    prepare();
    // Connection 12 exists, so the editor offers it.
    while (bed->addAccount(QStringLiteral("more")) < 12) {
    }
    RulesData data(connection);
    const int first = save(replying("first", "First"));
    const int second = save(replying("second", "Second"));
    RuleEditorModel off = replying("off", "Off");
    off.active = false;
    save(off);
    RuleEditorModel twelve = replying("on 12", "Twelve");
    twelve.allMessages = false;
    twelve.accounts = {true, false, true, false, {"12"}};
    const int onTwelve = save(twelve);
    ASSERT_TRUE(data.move(second, RulesData::Direction::Up));

    const int message = bed->addReceived(1, QStringLiteral("555"), QStringLiteral("hi"));
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(message));
    EXPECT_EQ(queued(), QStringList({"Second", "First"}));
    EXPECT_TRUE(manager->GetData().contains(QStringLiteral("<RULES>%1,%2,%3</RULES>").arg(second).arg(first).arg(onTwelve)));
}

} // namespace
