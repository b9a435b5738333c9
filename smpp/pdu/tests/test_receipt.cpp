#include "SinkRecorder.h"

#include "smpp/pdu/ReceiptParser.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2025, 6, 7), QTime(8, 9, 10));

QString receipt(const QString &submit, const QString &done = QStringLiteral("2401311406"),
                const QString &stat = QStringLiteral("DELIVRD"))
{
    return QStringLiteral("id:ab12 sub:001 dlvrd:001 submit date:") + submit
        + QStringLiteral(" done date:") + done + QStringLiteral(" stat:") + stat
        + QStringLiteral(" err:000 text:Hello");
}

} // namespace

TEST(Receipt, StandardText)
{
    const auto r = ParseReceipt(receipt(QStringLiteral("2401311405")), kNow);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->MessageID, QStringLiteral("ab12"));
    EXPECT_EQ(r->MessagesSubmitted, 1);
    EXPECT_EQ(r->MessagesDelivered, 1);
    EXPECT_EQ(r->SubmittedDate, QDate(2024, 1, 31));
    EXPECT_EQ(r->SubmittedTime, QStringLiteral("14:05"));
    EXPECT_EQ(r->DoneDate, QDate(2024, 1, 31));
    EXPECT_EQ(r->DoneTime, QStringLiteral("14:06"));
    EXPECT_EQ(r->MessageState, Delivered);
    EXPECT_EQ(r->NetworkErrCode, QStringLiteral("000"));
    EXPECT_EQ(r->MessageText, QStringLiteral("Hello"));
}

TEST(Receipt, KeysWithoutRegardToCase)
{
    const auto r = ParseReceipt(QStringLiteral("Id:X1 SUB:2 DLVRD:0 Submit Date:2401311405 DONE DATE:2401311406 "
                                               "Stat:EXPIRED ERR:001 Text:"),
                                kNow);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->MessageID, QStringLiteral("X1"));
    EXPECT_EQ(r->MessagesSubmitted, 2);
    EXPECT_EQ(r->MessageState, Expired);
    EXPECT_EQ(r->MessageText, QString());
}

TEST(Receipt, DatesByLength)
{
    struct Case { QString date; QDate day; const char *time; };
    const Case cases[] = {
        {QStringLiteral("2401311405"), QDate(2024, 1, 31), "14:05"},
        {QStringLiteral("202401311405"), QDate(2024, 1, 31), "14:05"},
        {QStringLiteral("2401311405XXXXXX"), QDate(2024, 1, 31), "14:05"},     // 16: rest ignored
        {QStringLiteral("202401311405+0100"), kNow.date(), "08:09"},            // 17: unreadable length
        {QStringLiteral("202401311405300000"), QDate(2024, 1, 31), "14:05"},   // 18
        {QStringLiteral("24013114050"), kNow.date(), "08:09"},                  // 11
        {QStringLiteral("24013114"), kNow.date(), "08:09"},
        {QString(), kNow.date(), "08:09"},
        {QStringLiteral("24013114") + QChar(0) + QStringLiteral("05"), QDate(2024, 1, 31), "14:05"}, // NUL removed
        {QStringLiteral("9512312359"), QDate(1995, 12, 31), "23:59"},
        {QStringLiteral("2912312359"), QDate(2029, 12, 31), "23:59"},
        {QStringLiteral("3001010000"), QDate(1930, 1, 1), "00:00"},
        {QStringLiteral("0002290000"), QDate(2000, 2, 29), "00:00"},
        // A 12-digit YYMMDDhhmmss read as YYYYMMDDhhmm forms no date.
        {QStringLiteral("240131140512"), kNow.date(), "08:09"},
        {QStringLiteral("2402301405"), kNow.date(), "08:09"},
    };
    for (const Case &c : cases) {
        const auto r = ParseReceipt(receipt(c.date, c.date), kNow);
        ASSERT_TRUE(r.has_value()) << c.date.toStdString();
        EXPECT_EQ(r->SubmittedDate, c.day) << c.date.toStdString();
        EXPECT_EQ(r->SubmittedTime, QLatin1String(c.time)) << c.date.toStdString();
        EXPECT_EQ(r->DoneDate, c.day);
        EXPECT_EQ(r->DoneTime, QLatin1String(c.time));
    }
}

TEST(Receipt, StatWords)
{
    struct Case { QString word; MessageStates state; };
    const Case cases[] = {
        {QStringLiteral("DELIVRD"), Delivered}, {QStringLiteral("EXPIRED"), Expired},
        {QStringLiteral("DELETED"), Deleted},   {QStringLiteral("UNDELIV"), Undeliverable},
        {QStringLiteral("ACCEPTD"), Accepted},  {QStringLiteral("UNKNOWN"), Unknown},
        {QStringLiteral("REJECTD"), Rejected},  {QStringLiteral("DELIV") + QChar(0) + QStringLiteral("RD"), Delivered},
        {QStringLiteral("delivrd"), Unknown},   {QStringLiteral("FOO"), Unknown},
        {QString(), Unknown},                   {QStringLiteral("ENROUTE"), Unknown},
    };
    for (const Case &c : cases) {
        const auto r = ParseReceipt(receipt(QStringLiteral("2401311405"), QStringLiteral("2401311406"), c.word), kNow);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->MessageState, c.state) << c.word.toStdString();
    }
}

TEST(Receipt, UnreadableTextsGiveNoRecord)
{
    const QString cases[] = {
        QStringLiteral("id:ab12 dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:x"),
        QStringLiteral("sub:001 id:ab12 dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:x"),
        QStringLiteral("id:ab12 sub:001 dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000"),
        receipt(QStringLiteral("24O1311405")),
        receipt(QStringLiteral("2401311405"), QStringLiteral("24013114XX")),
        QStringLiteral("id:ab12 sub:x dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:x"),
        QStringLiteral("id:ab12 sub: dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:x"),
        QString(),
        QStringLiteral("hello"),
    };
    for (const QString &text : cases) {
        SinkRecorder sink;
        EXPECT_FALSE(ParseReceipt(text, kNow).has_value()) << text.toStdString();
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral("Error occured. Sub: ParseReceipt()")});
    }
}
