#include "processor/RuleTable.h"

#include <gtest/gtest.h>

using namespace QOVAMessageProcessor;

namespace {

using Row = RuleTable::Row;

struct Case {
    const char *name;
    const char *query;
    const char *action;
    std::vector<std::pair<RuleTable::Column, const char *>> expected; // cells other than the absent values
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class RuleTableRead : public ::testing::TestWithParam<Case> {};

TEST_P(RuleTableRead, GivesTheCells)
{
    const Case &c = GetParam();
    Row expected = RuleTable::emptyRow(QStringLiteral("7"));
    for (const auto &[column, value] : c.expected)
        expected[column] = QString::fromUtf8(value);
    Row row;
    QString reason;
    ASSERT_TRUE(RuleTable::readRow(QStringLiteral("7"), QString::fromUtf8(c.query), QString::fromUtf8(c.action), row, &reason))
        << reason.toStdString();
    for (int column = 0; column < RuleTable::ColumnCount; ++column)
        EXPECT_EQ(row[column], expected[column]) << "column " << column;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, RuleTableRead,
    ::testing::Values(
        Case{"WorkedExample",
             "<IGNOREIFSERVICE>YES</IGNOREIFSERVICE><PEOPLE><CON><ANY>111;</PEOPLE><WORD><CON><ANY><ASCOMMAND>BAL;</WORD>",
             "<REPLY>Thank you;3</REPLY><ALERT>From @@SENDER@@: @@SMS@@;3;222;333;</ALERT><DELETE>NO</DELETE>"
             "<IGNOREFURTHERRULES>YES</IGNOREFURTHERRULES>",
             {{RuleTable::People, "<CON><ANY>111"},
              {RuleTable::Words, "<CON><ANY><ASCOMMAND>BAL"},
              {RuleTable::IgnoreIfService, "YES"},
              {RuleTable::ReplyText, "Thank you"},
              {RuleTable::ReplyAccount, "3"},
              {RuleTable::AlertText, "From @@SENDER@@: @@SMS@@"},
              {RuleTable::AlertAccount, "3"},
              {RuleTable::AlertNumbers, "222;333"},
              {RuleTable::IgnoreFurtherRules, "YES"}}},
        Case{"OneOfTwoSemicolonsDropped", "", "<DIST>4;5;;</DIST>", {{RuleTable::DistUsers, "4;5;"}}},
        Case{"DeleteTrimmedThenSemicolon", "", "<DELETE> YES; </DELETE>", {{RuleTable::DeleteMessage, "YES"}}},
        Case{"IgnoreIfServiceKeepsBlank", "<IGNOREIFSERVICE> YES</IGNOREIFSERVICE>", "",
             {{RuleTable::IgnoreIfService, " YES"}}},
        Case{"FirstSemicolonEndsReply", "", "<REPLY>Hi; there;3</REPLY>",
             {{RuleTable::ReplyText, "Hi"}, {RuleTable::ReplyAccount, " there;3"}}},
        Case{"ReplyTrimmed", "", "<REPLY>  Hello;3; </REPLY>",
             {{RuleTable::ReplyText, "Hello"}, {RuleTable::ReplyAccount, "3"}}},
        Case{"AlertWithoutNumbers", "", "<ALERT>Alert;2;</ALERT>",
             {{RuleTable::AlertText, "Alert"}, {RuleTable::AlertAccount, "2"}}},
        Case{"LowerCaseTagsAbsent", "<people><CON><ANY>1</people>", "<delete>YES</delete><reply>x</reply>", {}},
        Case{"AllMessagesAnywhere", "x<ALLMESSAGES><WORD><CON><ANY>A</WORD>", "",
             {{RuleTable::AllMessages, "YES"}, {RuleTable::Words, "<CON><ANY>A"}}},
        Case{"AnyOrderOtherTextIgnored", "<DATETIME>20240101 09:00:00,20241231 17:00:00</DATETIME>junk<ACCOUNT><NOT><ANY>3;</ACCOUNT>",
             "<OTHER>1</OTHER><IGNOREFURTHERRULES>yes</IGNOREFURTHERRULES><DIST> 4 </DIST>",
             {{RuleTable::DateWindow, "20240101 09:00:00,20241231 17:00:00"},
              {RuleTable::Accounts, "<NOT><ANY>3"},
              {RuleTable::IgnoreFurtherRules, "yes"},
              {RuleTable::DistUsers, " 4 "}}},
        Case{"EmptySectionIsEmptyCell", "<IGNOREIFSERVICE></IGNOREIFSERVICE>", "<DELETE></DELETE>",
             {{RuleTable::IgnoreIfService, ""}, {RuleTable::DeleteMessage, ""}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuleTableRead, RefusesMalformedSections)
{
    const struct {
        const char *query;
        const char *action;
    } cases[] = {
        {"<PEOPLE><CON><ANY>1", ""},          // closing tag missing
        {"</WORD>x<WORD><CON><ANY>A", ""},    // closing tag before the opening tag
        {"", "<REPLY>Hello</REPLY>"},         // reply without ";"
        {"", "<ALERT>Alert;2</ALERT>"},       // alert with one ";"
        {"", "<ALERT>Alert</ALERT>"},
        {"", "<IGNOREFURTHERRULES>YES"},
    };
    for (const auto &c : cases) {
        Row row;
        QString reason;
        EXPECT_FALSE(RuleTable::readRow(QStringLiteral("1"), QString::fromLatin1(c.query), QString::fromLatin1(c.action),
                                        row, &reason))
            << c.query << " | " << c.action;
        EXPECT_FALSE(reason.isEmpty());
    }
}

} // namespace
