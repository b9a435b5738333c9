#include "processor/KeywordMatcher.h"
#include "processor/LoadedDataText.h"

#include <gtest/gtest.h>

using namespace QOVAMessageProcessor;

namespace {

TEST(KeywordMatcher, MatchServiceCommand)
{
    const struct {
        const char *text;
        const char *command;
        bool matches;
    } cases[] = {
        {"stat more", "STAT", true},
        {"STAT", "STAT", true},
        {"Stat", "STAT", true},
        {"STATUS", "STAT", false},
        {" STAT", "STAT", false},
        {"STAT\tmore", "STAT", false}, // only the blank ends the first word
        {"stat", "stat", false},       // a lower-case command never matches
        {"", "#5052717434#", true},
        {"anything at all", "#5052717434#ALL", true},
        {"x", "#5052717434", false},
        {"", "STAT", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KeywordMatcher::MatchServiceCommand(QString::fromLatin1(c.text), QString::fromLatin1(c.command)),
                  c.matches)
            << '"' << c.text << "\" / " << c.command;
    }
}

TEST(KeywordMatcher, ConnectionListComparesWholeIds)
{
    const struct {
        const char *list;
        qint32 id;
        bool contains;
    } cases[] = {
        {"12", 1, false}, {"12", 2, false}, {"12", 12, true}, {"3,7", 7, true},
        {"3,7", 3, true}, {"3,7", 37, false}, {"", 1, false}, {"1", 1, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeywordMatcher::connectionListContains(QString::fromLatin1(c.list), c.id), c.contains)
            << c.list << " / " << c.id;
}

TEST(LoadedDataText, SectionsInOrderWithoutTrailingComma)
{
    EXPECT_EQ(LoadedDataText::build({"1", "2"}, {"3"}, {}, {"9", "4"}),
              "<USERS>1,2</USERS><ACCOUNTS>3</ACCOUNTS><SERVICES></SERVICES><RULES>9,4</RULES>");
    EXPECT_EQ(LoadedDataText::build({}, {}, {}, {}),
              "<USERS></USERS><ACCOUNTS></ACCOUNTS><SERVICES></SERVICES><RULES></RULES>");
}

} // namespace
