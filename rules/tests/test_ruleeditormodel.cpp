#include "processor/RuleTable.h"
#include "rules/RuleEditorModel.h"

#include <gtest/gtest.h>

#include <functional>

using QOVAMessageProcessor::RuleTable;
using Field = RuleEditorModel::Field;

namespace {

// Connections 3 and 12 send, 7 is bound as receiver; users 4 and 5 are live.
RuleEditorModel::Offer offer()
{
    RuleEditorModel::Offer o;
    o.connections = {{QStringLiteral("3"), true}, {QStringLiteral("12"), true}, {QStringLiteral("7"), false}};
    o.users = {QStringLiteral("4"), QStringLiteral("5")};
    return o;
}

RuleEditorModel::Condition ticked(bool negated, bool anyOf, QStringList entries, bool asCommand = false)
{
    return RuleEditorModel::Condition{true, negated, anyOf, asCommand, std::move(entries)};
}

RuleEditorModel named(const char *name)
{
    RuleEditorModel m;
    m.name = QString::fromUtf8(name);
    return m;
}

RuleEditorModel workedExample()
{
    RuleEditorModel m = named("Balance");
    m.people = ticked(false, true, {"111"});
    m.words = ticked(false, true, {"BAL"}, true);
    m.ignoreIfService = true;
    m.replyTicked = true;
    m.replyText = QStringLiteral("Thank you");
    m.replyAccount = QStringLiteral("3");
    m.alertTicked = true;
    m.alertText = QStringLiteral("From @@SENDER@@: @@SMS@@");
    m.alertAccount = QStringLiteral("3");
    m.alertNumbers = {"222", "333"};
    m.stopFurther = true;
    return m;
}

RuleEditorModel yearWindow()
{
    RuleEditorModel m = named("Office hours");
    m.dateTicked = true;
    m.startDate = QDate(2024, 1, 1);
    m.startTime = QTime(9, 0, 0);
    m.endDate = QDate(2024, 12, 31);
    m.endTime = QTime(17, 0, 0);
    m.deleteMessage = true;
    return m;
}

RuleEditorModel negatedAllOf()
{
    RuleEditorModel m = named("Not these");
    m.people = ticked(true, false, {"555", "666"});
    m.accounts = ticked(true, false, {"3", "12"});
    m.words = ticked(true, false, {"due", "Bal"});
    m.distTicked = true;
    m.distUsers = {"4", "5"};
    return m;
}

RuleEditorModel alphanumericSender()
{
    RuleEditorModel m = named("Info");
    m.people = ticked(false, true, {"INFO"});
    m.stopFurther = true;
    return m;
}

// The cells the processor's own reader takes from what OK would save.
struct Golden {
    const char *name;
    std::function<RuleEditorModel()> make;
    std::vector<std::pair<RuleTable::Column, const char *>> cells; // the rest at their absent values
};

void PrintTo(const Golden &c, std::ostream *os) { *os << c.name; }

class RuleEditorModelGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(RuleEditorModelGolden, TheProcessorReadsWhatTheEditorShows)
{
    RuleEditorModel::Failure failure;
    const auto values = GetParam().make().values(offer(), &failure);
    ASSERT_TRUE(values) << failure.text.toStdString();
    RuleTable::Row row;
    QString reason;
    ASSERT_TRUE(RuleTable::readRow(QStringLiteral("1"), values->queryParam, values->actionParam, row, &reason))
        << reason.toStdString();
    RuleTable::Row expected = RuleTable::emptyRow(QStringLiteral("1"));
    for (const auto &[column, value] : GetParam().cells)
        expected[column] = QString::fromUtf8(value);
    for (int column = 0; column < RuleTable::ColumnCount; ++column)
        EXPECT_EQ(row[column], expected[column]) << "column " << column;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleEditorModelGolden,
    ::testing::Values(
        Golden{"WorkedExample", workedExample,
               {{RuleTable::People, "<CON><ANY>111"},
                {RuleTable::Words, "<CON><ANY><ASCOMMAND>BAL"},
                {RuleTable::IgnoreIfService, "YES"},
                {RuleTable::ReplyText, "Thank you"},
                {RuleTable::ReplyAccount, "3"},
                {RuleTable::AlertText, "From @@SENDER@@: @@SMS@@"},
                {RuleTable::AlertAccount, "3"},
                {RuleTable::AlertNumbers, "222;333"},
                {RuleTable::DeleteMessage, "NO"},
                {RuleTable::IgnoreFurtherRules, "YES"},
                {RuleTable::AllMessages, "NO"}}},
        Golden{"NegatedAllOfTrimmedWithoutRepeats",
               [] {
                   RuleEditorModel m = negatedAllOf();
                   m.people.entries = {" 555 ", "666", "555"};
                   m.distUsers = {"4", "5", "4"};
                   return m;
               },
               {{RuleTable::People, "<NOT><ALL>555;666"},
                {RuleTable::Accounts, "<NOT><ALL>3;12"},
                {RuleTable::Words, "<NOT><ALL>due;Bal"},
                {RuleTable::DistUsers, "4;5"}}},
        Golden{"DateWindow", yearWindow,
               {{RuleTable::DateWindow, "20240101 09:00:00,20241231 17:00:00"}, {RuleTable::DeleteMessage, "YES"}}},
        Golden{"AllMessagesWritesOnlyItsMarker",
               [] {
                   RuleEditorModel m = workedExample();
                   m.allMessages = true;
                   m.accounts = ticked(false, true, {"3"});
                   m.dateTicked = true;
                   return m;
               },
               {{RuleTable::AllMessages, "YES"},
                {RuleTable::ReplyText, "Thank you"},
                {RuleTable::ReplyAccount, "3"},
                {RuleTable::AlertText, "From @@SENDER@@: @@SMS@@"},
                {RuleTable::AlertAccount, "3"},
                {RuleTable::AlertNumbers, "222;333"},
                {RuleTable::IgnoreFurtherRules, "YES"}}},
        Golden{"UntickedConditionWritesNoSection",
               [] {
                   RuleEditorModel m = workedExample();
                   m.people.ticked = false;
                   m.ignoreIfService = false;
                   m.replyTicked = false;
                   m.alertTicked = false;
                   return m;
               },
               {{RuleTable::Words, "<CON><ANY><ASCOMMAND>BAL"}, {RuleTable::IgnoreFurtherRules, "YES"}}},
        Golden{"AlphanumericSender", alphanumericSender,
               {{RuleTable::People, "<CON><ANY>INFO"}, {RuleTable::IgnoreFurtherRules, "YES"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuleEditorModelRoundTrip, TheEditorOpensWhatItSaved)
{
    for (const auto &make : {workedExample, yearWindow, negatedAllOf, alphanumericSender}) {
        const RuleEditorModel model = make();
        RuleEditorModel::Failure failure;
        const auto values = model.values(offer(), &failure);
        ASSERT_TRUE(values) << failure.text.toStdString();
        QString error;
        const auto stored = readStoredRule(values->queryParam, values->actionParam, &error);
        ASSERT_TRUE(stored) << error.toStdString();
        EXPECT_TRUE(RuleEditorModel::fromStoredRule(values->name, values->active, *stored) == model)
            << model.name.toStdString();
    }
}

// One change to a valid rule, and the check that must catch it first.
struct Check {
    const char *name;
    std::function<void(RuleEditorModel &)> change;
    std::optional<Field> field; // nullopt: accepted
    const char *text = "";      // the warning starts with it
};

void PrintTo(const Check &c, std::ostream *os) { *os << c.name; }

class RuleEditorModelChecks : public ::testing::TestWithParam<Check> {};

TEST_P(RuleEditorModelChecks, FirstFailureGivesItsWarningAndControl)
{
    RuleEditorModel m = named("Valid");
    m.people = ticked(false, true, {"111"});
    m.replyTicked = true;
    m.replyText = QStringLiteral("Hi");
    m.replyAccount = QStringLiteral("3");
    GetParam().change(m);
    RuleEditorModel::Failure failure{Field::Name, QString()};
    const auto values = m.values(offer(), &failure);
    if (!GetParam().field) {
        EXPECT_TRUE(values) << failure.text.toStdString();
        return;
    }
    ASSERT_FALSE(values);
    EXPECT_EQ(failure.field, *GetParam().field) << failure.text.toStdString();
    EXPECT_TRUE(failure.text.startsWith(QString::fromUtf8(GetParam().text))) << failure.text.toStdString();
}

QString digits(int n) { return QString(n, u'9'); }

void alert(RuleEditorModel &m, QStringList numbers)
{
    m.alertTicked = true;
    m.alertText = QStringLiteral("Alert");
    m.alertAccount = QStringLiteral("12");
    m.alertNumbers = std::move(numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleEditorModelChecks,
    ::testing::Values(
        Check{"Valid", [](RuleEditorModel &) {}, std::nullopt},
        Check{"BlankName", [](RuleEditorModel &m) { m.name = QStringLiteral("   "); }, Field::Name, "Please enter a name"},
        Check{"NameOf101", [](RuleEditorModel &m) { m.name = QString(101, u'n'); }, Field::Name, "The rule name may be at most 100"},
        Check{"NameOf100Trimmed", [](RuleEditorModel &m) { m.name = u' ' + QString(100, u'n') + u' '; }, std::nullopt},
        Check{"NoCondition", [](RuleEditorModel &m) { m.people.ticked = false; }, Field::AllMessages, "Please tick All messages"},
        Check{"OnlyTheKeywordExclusion", [](RuleEditorModel &m) { m.people.ticked = false; m.ignoreIfService = true; }, std::nullopt},
        Check{"PeopleWithoutEntry", [](RuleEditorModel &m) { m.people.entries.clear(); }, Field::People, "Please add at least one number"},
        Check{"AccountsWithoutEntry", [](RuleEditorModel &m) { m.accounts = ticked(false, true, {}); }, Field::Accounts, "Please tick at least one connection"},
        Check{"WordsOnlyBlank", [](RuleEditorModel &m) { m.words = ticked(false, true, {"  "}); }, Field::Words, "Please add at least one word"},
        Check{"SenderWithSemicolon", [](RuleEditorModel &m) { m.people.entries = {"a;b"}; }, Field::People, "The number 'a;b' cannot be used"},
        Check{"SenderWithLessThan", [](RuleEditorModel &m) { m.people.entries = {"a<b"}; }, Field::People, "The number 'a<b'"},
        Check{"SenderWithGreaterThan", [](RuleEditorModel &m) { m.people.entries = {"x>"}; }, Field::People, "The number 'x>'"},
        Check{"SenderOf21", [](RuleEditorModel &m) { m.people.entries = {QString(21, u'1')}; }, Field::People, "The number"},
        Check{"SenderOf20AndText", [](RuleEditorModel &m) { m.people.entries = {QString(20, u'1'), "INFO"}; }, std::nullopt},
        Check{"WordWithTag", [](RuleEditorModel &m) { m.words = ticked(false, true, {"x<PEOPLE>"}); }, Field::Words, "The word 'x<PEOPLE>'"},
        Check{"WordWithModifier", [](RuleEditorModel &m) { m.words = ticked(false, true, {"<NOT>"}); }, Field::Words, "The word"},
        Check{"WordWithSemicolon", [](RuleEditorModel &m) { m.words = ticked(false, true, {"a;b"}); }, Field::Words, "The word"},
        Check{"StartDateAfterEnd", [](RuleEditorModel &m) { m.dateTicked = true; m.startDate = m.endDate.addDays(1); }, Field::StartDate, "The start date"},
        Check{"StartTimeAfterEnd", [](RuleEditorModel &m) { m.dateTicked = true; m.startTime = QTime(18, 0); m.endTime = QTime(17, 59, 59); }, Field::StartTime, "The start time"},
        Check{"UntickedWindowIsNotChecked", [](RuleEditorModel &m) { m.startTime = QTime(18, 0); m.endTime = QTime(9, 0); }, std::nullopt},
        Check{"NoAction", [](RuleEditorModel &m) { m.replyTicked = false; }, Field::Actions, "Please tick at least one action"},
        Check{"DistributeToNobody", [](RuleEditorModel &m) { m.distTicked = true; }, Field::Users, "Please tick at least one user"},
        Check{"BlankReply", [](RuleEditorModel &m) { m.replyText = QStringLiteral("  "); }, Field::ReplyText, "Please enter the reply text"},
        Check{"ReplyOf1001", [](RuleEditorModel &m) { m.replyText = QString(1001, u'r'); }, Field::ReplyText, "The reply text may be at most 1000"},
        Check{"ReplyWithSemicolon", [](RuleEditorModel &m) { m.replyText = QStringLiteral("Hi; there"); }, Field::ReplyText, "The reply text may not hold"},
        Check{"ReplyWithTag", [](RuleEditorModel &m) { m.replyText = QStringLiteral("see </REPLY>"); }, Field::ReplyText, "The reply text may not hold"},
        Check{"ReplyWithoutConnection", [](RuleEditorModel &m) { m.replyAccount.clear(); }, Field::ReplyAccount, "Please choose the connection that sends the reply"},
        Check{"AlertWithoutConnection", [](RuleEditorModel &m) { alert(m, {"111"}); m.alertAccount.clear(); }, Field::AlertAccount, "Please choose the connection that sends the alert"},
        Check{"AlertWithoutNumber", [](RuleEditorModel &m) { alert(m, {}); }, Field::AlertNumbers, "Please add at least one number"},
        Check{"AlertNumbersAccepted", [](RuleEditorModel &m) { alert(m, {"+4412", " 12 ", digits(20)}); }, std::nullopt},
        Check{"AlertNumberWithLetters", [](RuleEditorModel &m) { alert(m, {"111", "12ab"}); }, Field::AlertNumbers, "The alert number '12ab'"},
        Check{"AlertNumberWithInnerPlus", [](RuleEditorModel &m) { alert(m, {"12+34"}); }, Field::AlertNumbers, "The alert number '12+34'"},
        Check{"AlertNumberPlusAnd20Digits", [](RuleEditorModel &m) { alert(m, {u'+' + digits(20)}); }, Field::AlertNumbers, "The alert number"},
        Check{"DeletedConnection", [](RuleEditorModel &m) { m.accounts = ticked(false, true, {"3", "9"}); }, Field::Accounts, "Connection 9 has been deleted"},
        Check{"DeletedUser", [](RuleEditorModel &m) { m.distTicked = true; m.distUsers = {"4", "6"}; }, Field::Users, "User 6 has been deleted"},
        Check{"ReplyThroughReceiver", [](RuleEditorModel &m) { m.replyAccount = QStringLiteral("7"); }, Field::ReplyAccount, "Connection 7 cannot send the reply"},
        Check{"AlertThroughMissingConnection", [](RuleEditorModel &m) { alert(m, {"111"}); m.alertAccount = QStringLiteral("8"); }, Field::AlertAccount, "Connection 8 cannot send the alert"},
        Check{"SeveralGiveTheFirst", [](RuleEditorModel &m) { m.name.clear(); m.people.entries = {"a;b"}; m.replyTicked = false; }, Field::Name, "Please enter a name"},
        Check{"GoneItemsAfterTheTexts", [](RuleEditorModel &m) { m.replyAccount = QStringLiteral("7"); m.replyText.clear(); }, Field::ReplyText, "Please enter"},
        Check{"QueryTooLongForTheWriter", [](RuleEditorModel &m) { m.words = ticked(false, true, {QString(4990, u'w')}); }, Field::AllMessages, "The rule cannot be stored: QueryParam"},
        Check{"ActionTooLongForTheWriter",
              [](RuleEditorModel &m) {
                  m.replyText = QString(1000, u'r');
                  alert(m, QStringList(60, digits(20)));
                  for (int i = 0; i < 60; ++i)
                      m.alertNumbers[i] = QString::number(10000000 + i);
                  m.alertText = QString(1000, u'a');
              },
              Field::Actions, "The rule cannot be stored: ActionParam"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuleEditorModel, AllMessagesSkipsTheConditionChecks)
{
    RuleEditorModel m = named("Everything");
    m.allMessages = true;
    m.people = ticked(false, true, {"a;b"});
    m.dateTicked = true;
    m.startDate = m.endDate.addDays(3);
    m.stopFurther = true;
    EXPECT_FALSE(m.check(offer()));
}

} // namespace
