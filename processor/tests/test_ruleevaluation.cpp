#include "processor/RuleActionText.h"
#include "processor/RuleEvaluation.h"

#include <gtest/gtest.h>

using namespace QOVAMessageProcessor;



namespace {

CMessage message(const QString &from, const QString &text, qint32 account = 1,
                 const QDate &date = QDate(2024, 3, 1), const QString &time = QStringLiteral("10:15:00"))
{
    CMessage m;
    m.KavriMessageID = QStringLiteral("1");
    m.Source_Number = from;
    m.ShortMessage = text;
    m.KavriAccountID = account;
    m.FinalStateDate = date;
    m.FinalStateTime = time;
    return m;
}

RuleTable::Row rule(RuleTable::Column column, const QString &cell)
{
    RuleTable::Row row = RuleTable::emptyRow(QStringLiteral("1"));
    row[column] = cell;
    return row;
}

struct Case {
    const char *cell;
    const char *subject; // sender, text or connection id
    bool matches;
};

TEST(RuleEvaluation, People)
{
    const Case cases[] = {
        {"<CON><ANY>555", "555", true},       {"<CON><ANY>555", "+1555", true},
        {"<CON><ANY>555", "55", true},        {"<CON><ANY>555", "556", false},
        {"<NOT><ANY>555", "556", true},       {"<NOT><ANY>555", "+1555", false},
        {"<CON><ALL>555;666", "555666", true}, {"<CON><ALL>555;666", "555", false},
        {"<CON><ANY>", "555", false},         {"<CON><ALL>", "555", true},
        {"<NOT><ALL>", "555", false},         {"<CON><ANY>111; 555", "5551", false}, // entries compared with their blanks
    };
    for (const auto &c : cases) {
        const auto r = RuleEvaluation::CheckRule(rule(RuleTable::People, QString::fromLatin1(c.cell)),
                                                 message(QString::fromLatin1(c.subject), QStringLiteral("hi")), nullptr);
        EXPECT_EQ(r, c.matches ? RuleEvaluation::Match : RuleEvaluation::NoMatch) << c.cell << " / " << c.subject;
    }
}

TEST(RuleEvaluation, Words)
{
    const Case cases[] = {
        {"<CON><ANY>BAL", "Check balance", true},
        {"<CON><ANY>BAL", "bal", true},
        {"<CON><ANY>BAL", "hello", false},
        {"<CON><ANY><ASCOMMAND>BAL", "bal 100", true},
        {"<CON><ANY><ASCOMMAND>BAL", "BAL", true},
        {"<CON><ANY><ASCOMMAND>BAL", "balance", false},
        {"<CON><ANY><ASCOMMAND>BAL", "check bal", false},
        {"<CON><ANY><ASCOMMAND>BAL", " BAL", false}, // empty first word
        {"<CON><ALL><ASCOMMAND>BAL;DUE", "due bal", true},
        {"<CON><ALL><ASCOMMAND>BAL;DUE", "bal", false},
        {"<NOT><ANY>BAL", "hello", true},
        {"<CON><ANY><ASCOMMAND>", "BAL", false},
        {"<CON><ALL><ASCOMMAND>", "BAL", true},
    };
    for (const auto &c : cases) {
        const auto r = RuleEvaluation::CheckRule(rule(RuleTable::Words, QString::fromLatin1(c.cell)),
                                                 message(QStringLiteral("555"), QString::fromLatin1(c.subject)), nullptr);
        EXPECT_EQ(r, c.matches ? RuleEvaluation::Match : RuleEvaluation::NoMatch) << c.cell << " / " << c.subject;
    }
}

TEST(RuleEvaluation, AccountsCompareWholeIds)
{
    const Case cases[] = {
        {"<NOT><ANY>3", "3", false}, {"<NOT><ANY>3", "4", true},  {"<CON><ANY>12", "1", false},
        {"<CON><ANY>12", "2", false}, {"<CON><ANY>12", "12", true}, {"<CON><ANY>4; 1 ;9", "1", true},
        {"<CON><ANY>1x", "1", false}, {"<CON><ALL>1;2", "1", false},
    };
    for (const auto &c : cases) {
        const auto r = RuleEvaluation::CheckRule(rule(RuleTable::Accounts, QString::fromLatin1(c.cell)),
                                                 message(QStringLiteral("555"), QStringLiteral("hi"),
                                                         QString::fromLatin1(c.subject).toInt()),
                                                 nullptr);
        EXPECT_EQ(r, c.matches ? RuleEvaluation::Match : RuleEvaluation::NoMatch) << c.cell << " / " << c.subject;
    }
}

TEST(RuleEvaluation, DateWindowComparesDateAndTimeApart)
{
    const struct {
        const char *window;
        QDate date;
        const char *time;
        RuleEvaluation::Result result;
    } cases[] = {
        {"20240101 09:00:00,20241231 17:00:00", QDate(2024, 6, 5), "10:15:00", RuleEvaluation::Match},
        {"20240101 09:00:00,20241231 17:00:00", QDate(2024, 6, 5), "18:00:00", RuleEvaluation::NoMatch},
        {"20240101 09:00:00,20241231 17:00:00", QDate(2025, 1, 1), "10:15:00", RuleEvaluation::NoMatch},
        {"20240301 00:00:00,20240301 23:59:59", QDate(2024, 3, 1), "00:00:00", RuleEvaluation::Match},
        {"20240301 00:00:00,20240301 23:59:59", QDate(2024, 3, 1), "23:59:59", RuleEvaluation::Match},
        {"20240301 00:00:00,20240301 23:59:59", QDate(2024, 3, 2), "12:00:00", RuleEvaluation::NoMatch},
        {"20240101 17:00:00,20241231 09:00:00", QDate(2024, 6, 5), "12:00:00", RuleEvaluation::NoMatch},
        {"20240101 09:00:00", QDate(2024, 6, 5), "10:15:00", RuleEvaluation::Failed},
    };
    for (const auto &c : cases) {
        QString error;
        const auto r = RuleEvaluation::CheckRule(rule(RuleTable::DateWindow, QString::fromLatin1(c.window)),
                                                 message(QStringLiteral("555"), QStringLiteral("hi"), 1, c.date,
                                                         QString::fromLatin1(c.time)),
                                                 nullptr, &error);
        EXPECT_EQ(r, c.result) << c.window << " / " << c.time;
        EXPECT_EQ(error.isEmpty(), c.result != RuleEvaluation::Failed);
    }
}

TEST(RuleEvaluation, KeywordCommandExclusion)
{
    const QStringList commands = {QStringLiteral("STAT"), QStringLiteral("O'NEIL")};
    const struct {
        const char *ignoreIfService;
        const char *text;
        RuleEvaluation::Result result;
    } cases[] = {
        {"YES", "stat now", RuleEvaluation::NoMatch},
        {" YES", "STAT", RuleEvaluation::NoMatch},
        {"yes", "stat now", RuleEvaluation::Match}, // exact case only
        {"NO", "stat now", RuleEvaluation::Match},
        {"YES", " stat", RuleEvaluation::Match},    // empty first word
        {"YES", "status", RuleEvaluation::Match},
        {"YES", "o'neil hi", RuleEvaluation::NoMatch}, // an apostrophe is an ordinary character
        {"YES", "it's fine", RuleEvaluation::Match},
    };
    for (const auto &c : cases) {
        const auto r = RuleEvaluation::CheckRule(rule(RuleTable::IgnoreIfService, QString::fromLatin1(c.ignoreIfService)),
                                                 message(QStringLiteral("555"), QString::fromLatin1(c.text)), &commands);
        EXPECT_EQ(r, c.result) << c.ignoreIfService << " / " << c.text;
    }
    // Without loaded commands the exclusion cannot be tested.
    EXPECT_EQ(RuleEvaluation::CheckRule(rule(RuleTable::IgnoreIfService, QStringLiteral("YES")),
                                        message(QStringLiteral("555"), QStringLiteral("hi")), nullptr),
              RuleEvaluation::Failed);
}

TEST(RuleEvaluation, AllMessagesShortCutsEverything)
{
    const QStringList commands = {QStringLiteral("STAT")};
    RuleTable::Row row = rule(RuleTable::AllMessages, QStringLiteral("YES"));
    row[RuleTable::IgnoreIfService] = QStringLiteral("YES");
    row[RuleTable::People] = QStringLiteral("<CON><ANY>999");
    row[RuleTable::DateWindow] = QStringLiteral("broken");
    EXPECT_EQ(RuleEvaluation::CheckRule(row, message(QStringLiteral("555"), QStringLiteral("STAT")), &commands),
              RuleEvaluation::Match);
    row[RuleTable::AllMessages] = QStringLiteral("NO");
    EXPECT_EQ(RuleEvaluation::CheckRule(row, message(QStringLiteral("555"), QStringLiteral("STAT")), &commands),
              RuleEvaluation::NoMatch);
    // An empty rule matches every message.
    EXPECT_EQ(RuleEvaluation::CheckRule(RuleTable::emptyRow(QStringLiteral("1")),
                                        message(QStringLiteral("555"), QStringLiteral("x")), nullptr),
              RuleEvaluation::Match);
}

TEST(RuleActionText, AlertAndReplyTexts)
{
    EXPECT_EQ(RuleActionText::alertText(QStringLiteral("@@SENDER@@ wrote: @@SMS@@"), QStringLiteral("hi"),
                                        QStringLiteral("555")),
              "555 wrote: hi");
    // ";" goes first, so a ";" of the received text survives; placeholders in exact case only.
    EXPECT_EQ(RuleActionText::alertText(QStringLiteral("a;b @@SMS@@ @@sms@@"), QStringLiteral("x;y @@SENDER@@"),
                                        QStringLiteral("555")),
              "ab x;y 555 @@sms@@");
    EXPECT_EQ(RuleActionText::replyText(QStringLiteral(" Thanks; a lot ")), " Thanks a lot ");
}

TEST(RuleActionText, AlertNumbers)
{
    const struct {
        const char *entry;
        bool number;
    } cases[] = {
        {"111", true}, {"+222", true}, {" 333 ", true}, {"abc", false}, {"12a", false}, {"1.5", false},
        {"1e5", false}, {"++1", false}, {"1+2", false}, {"", false}, {"+", false},
        {"12345678901234567890", true}, {"123456789012345678901", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RuleActionText::isAlertNumber(QString::fromLatin1(c.entry)), c.number) << c.entry;
}

} // namespace
