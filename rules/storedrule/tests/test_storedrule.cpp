#include "rules/storedrule/StoredRule.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd HH:mm:ss"));
}

StoredRule::Condition condition(bool negated, bool anyOf, QStringList entries, bool asCommand = false)
{
    StoredRule::Condition c;
    c.negated = negated;
    c.anyOf = anyOf;
    c.asCommand = asCommand;
    c.entries = std::move(entries);
    return c;
}

struct RoundTrip {
    const char *name;
    std::function<StoredRule()> make;
};

void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }

class StoredRuleRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(StoredRuleRoundTrip, ReadsBackWhatWasWritten)
{
    const StoredRule rule = GetParam().make();
    QString error;
    const auto query = writeQueryParam(rule, &error);
    ASSERT_TRUE(query) << error.toStdString();
    const auto action = writeActionParam(rule, &error);
    ASSERT_TRUE(action) << error.toStdString();
    const auto back = readStoredRule(*query, *action, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(*back == rule) << query->toStdString() << " | " << action->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StoredRuleRoundTrip,
    ::testing::Values(
        RoundTrip{"Empty", [] { return StoredRule{}; }},
        RoundTrip{"EveryCondition",
                  [] {
                      StoredRule r;
                      r.people = condition(false, true, {"111", " +44 555", "INFO"});
                      r.accounts = condition(true, false, {"3", "12"});
                      r.words = condition(false, false, {"BAL", "due now"}, true);
                      r.dateWindow = StoredRule::DateWindow{at("20240101 09:00:00"), at("20241231 17:00:00")};
                      r.ignoreIfService = true;
                      return r;
                  }},
        RoundTrip{"EveryAction",
                  [] {
                      StoredRule r;
                      r.distUsers = QStringList{"4", "5"};
                      r.reply = StoredRule::Reply{"Thank you", "3"};
                      r.alert = StoredRule::Alert{"From @@SENDER@@: @@SMS@@", "7", {"222", "+333", " 444 "}};
                      r.deleteMessage = false;
                      r.ignoreFurtherRules = true;
                      return r;
                  }},
        RoundTrip{"AllMessagesAlertWithoutNumbers",
                  [] {
                      StoredRule r;
                      r.allMessages = true;
                      r.ignoreIfService = false;
                      r.alert = StoredRule::Alert{"Alert", "2", {}};
                      r.deleteMessage = true;
                      return r;
                  }},
        RoundTrip{"ModifiersOnly",
                  [] {
                      StoredRule r;
                      r.people = condition(true, true, {});
                      r.words = condition(false, true, {}, true);
                      return r;
                  }},
        RoundTrip{"CyrillicTexts",
                  [] {
                      StoredRule r;
                      r.words = condition(false, true, {"Привет"});
                      r.reply = StoredRule::Reply{"Спасибо, мы ответим", "1"};
                      return r;
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StoredRuleWriter, WritesTheShapesTheProcessorReads)
{
    StoredRule r;
    r.ignoreIfService = true;
    r.people = condition(false, true, {"111"});
    r.words = condition(false, true, {"BAL"}, true);
    r.reply = StoredRule::Reply{"Thank you", "3"};
    r.alert = StoredRule::Alert{"From @@SENDER@@: @@SMS@@", "3", {"222", "333"}};
    r.deleteMessage = false;
    r.ignoreFurtherRules = true;
    EXPECT_EQ(writeQueryParam(r).value(),
              "<PEOPLE><CON><ANY>111;</PEOPLE><WORD><CON><ANY><ASCOMMAND>BAL;</WORD>"
              "<IGNOREIFSERVICE>YES</IGNOREIFSERVICE>");
    EXPECT_EQ(writeActionParam(r).value(),
              "<REPLY>Thank you;3</REPLY><ALERT>From @@SENDER@@: @@SMS@@;3;222;333;</ALERT>"
              "<DELETE>NO</DELETE><IGNOREFURTHERRULES>YES</IGNOREFURTHERRULES>");

    StoredRule all;
    all.allMessages = true;
    all.dateWindow = StoredRule::DateWindow{at("20240301 00:00:00"), at("20240301 23:59:59")};
    EXPECT_EQ(writeQueryParam(all).value(),
              "<ALLMESSAGES>YES</ALLMESSAGES><DATETIME>20240301 00:00:00,20240301 23:59:59</DATETIME>");
    EXPECT_EQ(writeQueryParam(StoredRule{}).value(), "");
    EXPECT_EQ(writeActionParam(StoredRule{}).value(), "");
}

struct Refusal {
    const char *name;
    std::function<void(StoredRule &)> change;
    const char *field; // the error starts with it
};

void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class StoredRuleRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StoredRuleRefusal, NamesTheField)
{
    StoredRule r;
    GetParam().change(r);
    QString queryError;
    QString actionError;
    const bool written = writeQueryParam(r, &queryError).has_value() && writeActionParam(r, &actionError).has_value();
    EXPECT_FALSE(written);
    const QString error = queryError.isEmpty() ? actionError : queryError;
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().field) + QStringLiteral(": "))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredRuleRefusal,
    ::testing::Values(
        Refusal{"SemicolonInEntry", [](StoredRule &r) { r.people = condition(false, true, {"1;2"}); }, "People"},
        Refusal{"BlankEntry", [](StoredRule &r) { r.words = condition(false, true, {"BAL", "  "}); }, "Words"},
        Refusal{"EmptyEntry", [](StoredRule &r) { r.people = condition(false, true, {""}); }, "People"},
        Refusal{"TagInEntry", [](StoredRule &r) { r.words = condition(false, true, {"a</WORD>"}); }, "Words"},
        Refusal{"ModifierInEntry", [](StoredRule &r) { r.words = condition(false, false, {"x<ANY>"}); }, "Words"},
        Refusal{"OpeningBracketInSender", [](StoredRule &r) { r.people = condition(false, true, {"a<b"}); }, "People"},
        Refusal{"ClosingBracketInSender", [](StoredRule &r) { r.people = condition(false, true, {"x>"}); }, "People"},
        Refusal{"AllMessagesTagInEntry", [](StoredRule &r) { r.people = condition(false, true, {"<ALLMESSAGES>"}); }, "People"},
        Refusal{"AccountNotANumber", [](StoredRule &r) { r.accounts = condition(false, true, {"3a"}); }, "Accounts"},
        Refusal{"AccountWithBlank", [](StoredRule &r) { r.accounts = condition(false, true, {" 3"}); }, "Accounts"},
        Refusal{"PeopleAsCommand", [](StoredRule &r) { r.people = condition(false, true, {"1"}, true); }, "People"},
        Refusal{"InvalidWindow", [](StoredRule &r) { r.dateWindow = StoredRule::DateWindow{QDateTime(), at("20240101 00:00:00")}; }, "Date window"},
        Refusal{"NoDistributionUser", [](StoredRule &r) { r.distUsers = QStringList{}; }, "Distribution"},
        Refusal{"DistributionUserNotANumber", [](StoredRule &r) { r.distUsers = QStringList{"4", "x"}; }, "Distribution"},
        Refusal{"SemicolonInReply", [](StoredRule &r) { r.reply = StoredRule::Reply{"Hi; there", "3"}; }, "Reply text"},
        Refusal{"LeadingBlankReply", [](StoredRule &r) { r.reply = StoredRule::Reply{" Hi", "3"}; }, "Reply text"},
        Refusal{"TrailingBlankAlert", [](StoredRule &r) { r.alert = StoredRule::Alert{"Hi ", "3", {}}; }, "Alert text"},
        Refusal{"TagInReply", [](StoredRule &r) { r.reply = StoredRule::Reply{"see </REPLY>", "3"}; }, "Reply text"},
        Refusal{"TagOfOtherSectionInAlert", [](StoredRule &r) { r.alert = StoredRule::Alert{"x<DELETE>", "3", {}}; }, "Alert text"},
        Refusal{"ReplyConnectionNotANumber", [](StoredRule &r) { r.reply = StoredRule::Reply{"Hi", "three"}; }, "Reply connection"},
        Refusal{"AlertConnectionEmpty", [](StoredRule &r) { r.alert = StoredRule::Alert{"Hi", "", {}}; }, "Alert connection"},
        Refusal{"AlertNumberWithLetters", [](StoredRule &r) { r.alert = StoredRule::Alert{"Hi", "3", {"12ab"}}; }, "Alert numbers"},
        Refusal{"AlertNumberTooLong", [](StoredRule &r) { r.alert = StoredRule::Alert{"Hi", "3", {QString(21, u'9')}}; }, "Alert numbers"},
        Refusal{"QueryTooLong", [](StoredRule &r) { r.words = condition(false, true, {QString(4990, u'w')}); }, "QueryParam"},
        Refusal{"ActionTooLong", [](StoredRule &r) { r.reply = StoredRule::Reply{QString(2490, u'r'), "3"}; }, "ActionParam"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StoredRuleWriter, LimitsAreInclusive)
{
    StoredRule r;
    // "<WORD><CON><ANY>" + entry + ";</WORD>" is 24 characters around the entry.
    r.words = condition(false, true, {QString(5000 - 24, u'w')});
    EXPECT_EQ(writeQueryParam(r).value().size(), 5000);
    // "<REPLY>" + text + ";3</REPLY>" is 17 characters around the text.
    r.reply = StoredRule::Reply{QString(2500 - 17, u'r'), "3"};
    EXPECT_EQ(writeActionParam(r).value().size(), 2500);
}

TEST(StoredRuleReader, AcceptsWhatTheProcessorAccepts)
{
    QString error;
    const auto rule = readStoredRule(
        QStringLiteral("junk<WORD><NOT><ALL>A;B;;</WORD><OTHER>x</OTHER><PEOPLE><CON><ANY>555</PEOPLE>"
                       "<IGNOREIFSERVICE> YES</IGNOREIFSERVICE>"),
        QStringLiteral("<IGNOREFURTHERRULES> yes; </IGNOREFURTHERRULES><DELETE>no</DELETE>"
                       "<DIST>4;;5; </DIST><ALERT> Alert;2;111;abc;</ALERT><REPLY>Hi; there;3</REPLY>"),
        &error);
    ASSERT_TRUE(rule) << error.toStdString();
    EXPECT_EQ(rule->words, condition(true, false, {"A", "B"}));
    EXPECT_EQ(rule->people, condition(false, true, {"555"}));
    EXPECT_FALSE(rule->accounts);
    EXPECT_EQ(rule->ignoreIfService, true);
    EXPECT_EQ(rule->ignoreFurtherRules, true);
    EXPECT_EQ(rule->deleteMessage, false);
    EXPECT_EQ(rule->distUsers, (QStringList{"4", "5"}));
    EXPECT_EQ(rule->reply, (StoredRule::Reply{"Hi", " there;3"}));
    EXPECT_EQ(rule->alert, (StoredRule::Alert{"Alert", "2", {"111", "abc"}}));
    EXPECT_FALSE(rule->allMessages);

    // Lower-case tags are not tags; "<ALLMESSAGES>" counts anywhere.
    const auto lower = readStoredRule(QStringLiteral("<people><CON><ANY>1</people>x<ALLMESSAGES>"),
                                      QStringLiteral("<reply>Hi</reply>"));
    ASSERT_TRUE(lower);
    EXPECT_FALSE(lower->people);
    EXPECT_FALSE(lower->reply);
    EXPECT_TRUE(lower->allMessages);
}

TEST(StoredRuleReader, FailsWhereTheProcessorFails)
{
    const struct {
        const char *query;
        const char *action;
    } cases[] = {
        {"<PEOPLE><CON><ANY>1", ""},
        {"</WORD><WORD><CON><ANY>A", ""},
        {"", "<DIST>4;5"},
        {"", "<REPLY>Hello</REPLY>"},
        {"", "<ALERT>Alert;2</ALERT>"},
        {"<DATETIME>20240101 00:00:00</DATETIME>", ""},
        {"<DATETIME>2024-01-01,x</DATETIME>", ""},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(readStoredRule(QString::fromLatin1(c.query), QString::fromLatin1(c.action), &error))
            << c.query << " | " << c.action;
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
