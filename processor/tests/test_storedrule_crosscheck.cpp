#include "processor/RuleTable.h"
#include "rules/storedrule/StoredRule.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QOVAMessageProcessor;

namespace {

// What the rules component writes, read by the processor's own reader.
struct Case {
    const char *name;
    std::function<StoredRule()> make;
    std::vector<std::pair<RuleTable::Column, const char *>> expected;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class StoredRuleCrossCheck : public ::testing::TestWithParam<Case> {};

TEST_P(StoredRuleCrossCheck, ProcessorReadsTheWritersTexts)
{
    const StoredRule rule = GetParam().make();
    QString error;
    const auto query = writeQueryParam(rule, &error);
    const auto action = writeActionParam(rule, &error);
    ASSERT_TRUE(query && action) << error.toStdString();
    RuleTable::Row row;
    ASSERT_TRUE(RuleTable::readRow(QStringLiteral("5"), *query, *action, row, &error)) << error.toStdString();
    RuleTable::Row expected = RuleTable::emptyRow(QStringLiteral("5"));
    for (const auto &[column, value] : GetParam().expected)
        expected[column] = QString::fromUtf8(value);
    for (int column = 0; column < RuleTable::ColumnCount; ++column)
        EXPECT_EQ(row[column], expected[column]) << "column " << column;
}

StoredRule::Condition condition(bool negated, bool anyOf, QStringList entries, bool asCommand = false)
{
    return StoredRule::Condition{negated, anyOf, asCommand, std::move(entries)};
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StoredRuleCrossCheck,
    ::testing::Values(
        Case{"WorkedExample",
             [] {
                 StoredRule r;
                 r.ignoreIfService = true;
                 r.people = condition(false, true, {"111"});
                 r.words = condition(false, true, {"BAL"}, true);
                 r.reply = StoredRule::Reply{"Thank you", "3"};
                 r.alert = StoredRule::Alert{"From @@SENDER@@: @@SMS@@", "3", {"222", "333"}};
                 r.deleteMessage = false;
                 r.ignoreFurtherRules = true;
                 return r;
             },
             {{RuleTable::People, "<CON><ANY>111"},
              {RuleTable::Words, "<CON><ANY><ASCOMMAND>BAL"},
              {RuleTable::IgnoreIfService, "YES"},
              {RuleTable::ReplyText, "Thank you"},
              {RuleTable::ReplyAccount, "3"},
              {RuleTable::AlertText, "From @@SENDER@@: @@SMS@@"},
              {RuleTable::AlertAccount, "3"},
              {RuleTable::AlertNumbers, "222;333"},
              {RuleTable::IgnoreFurtherRules, "YES"}}},
        Case{"AccountsDateAndDistribution",
             [] {
                 StoredRule r;
                 r.accounts = condition(true, false, {"3", "12"});
                 r.dateWindow = StoredRule::DateWindow{
                     QDateTime(QDate(2024, 1, 1), QTime(9, 0)), QDateTime(QDate(2024, 12, 31), QTime(17, 0))};
                 r.distUsers = QStringList{"4", "5"};
                 r.deleteMessage = true;
                 return r;
             },
             {{RuleTable::Accounts, "<NOT><ALL>3;12"},
              {RuleTable::DateWindow, "20240101 09:00:00,20241231 17:00:00"},
              {RuleTable::DistUsers, "4;5"},
              {RuleTable::DeleteMessage, "YES"}}},
        Case{"AllMessagesAndAlertWithoutNumbers",
             [] {
                 StoredRule r;
                 r.allMessages = true;
                 r.alert = StoredRule::Alert{"Alert", "2", {}};
                 return r;
             },
             {{RuleTable::AllMessages, "YES"}, {RuleTable::AlertText, "Alert"}, {RuleTable::AlertAccount, "2"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
