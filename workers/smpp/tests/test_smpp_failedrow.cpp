// A long row whose part the SMSC refuses has failed for that try: receipts
// that come afterwards for its other parts leave it failed, with the
// refusal's code, and it is tried again while tries remain.

#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using QOVASMPP34ThreadMGR::CService;

namespace {

// Generous on a loaded machine; each wait ends as soon as its condition holds.
constexpr int WaitMs = 60000;

struct RefusedPart {
    const char *name;
    int length; // of the row's 7-bit text
    int parts;
    int refused; // the part the SMSC refuses
};

class SmppFailedRow : public SmppWorkerFixture, public ::testing::WithParamInterface<RefusedPart>
{
protected:
    // The peer's submit_sm_resp from event `from` on: the message_id of an
    // accepted submit, "" for a refused one.
    QStringList answers(qsizetype from = 0)
    {
        QStringList ids;
        const QList<QJsonObject> events = peer.events();
        for (qsizetype i = from; i < events.size(); ++i) {
            const QJsonObject &e = events.at(i);
            if (e.value("event").toString() == "sent" && e.value("command").toString() == "submit_sm_resp")
                ids << (e.value("command_status").toInt() == 0
                            ? e.value("fields").toObject().value("message_id").toString()
                            : QString());
        }
        return ids;
    }

    int errorCode(int row)
    {
        return count(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row});
    }

    int notifications(int row, const char *kind)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE ?"),
                     {row, QStringLiteral("type:NOTIFY_%1%").arg(QLatin1String(kind))});
    }

    void sendReceipts(const QStringList &ids)
    {
        for (const QString &id : ids) {
            if (!id.isEmpty()) {
                ASSERT_GT(peer.sendReceipt(id), 0);
            }
        }
    }
};

TEST_P(SmppFailedRow, StaysFailedAfterTheOtherPartsReceiptsAndIsTriedAgain)
{
    const RefusedPart &c = GetParam();
    const int acc = addAccount({{"NO_OF_TRY", 1}});
    ASSERT_TRUE(peer.set({{"submit_rules",
                           QJsonArray{QJsonObject{{"status", 0x45}, {"every", c.refused}, {"times", 1}}}}}));
    const int row = queue(acc, {{"ACKREQD", 1}, {"MESSAGE_TEXT", QString(c.length, QLatin1Char('x'))}});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(row) == 2 && answers().size() == c.parts; }, WaitMs));

    // The receipts for the accepted parts come once the row has failed.
    ASSERT_NO_FATAL_FAILURE(sendReceipts(answers()));
    ASSERT_TRUE(
        waitUntil([&] { return peer.pdus(QStringLiteral("deliver_sm_resp")).size() == c.parts - 1; }, WaitMs));
    const int check = queue(acc); // its pass starts after what the receipts wrote is committed
    ASSERT_TRUE(waitUntil([&] { return status(check) == 3; }, WaitMs));
    EXPECT_EQ(status(row), 2);
    EXPECT_EQ(errorCode(row), 0x45);
    EXPECT_EQ(tries(row), 1);
    EXPECT_EQ(notifications(row, "FAILURE"), 1);
    EXPECT_EQ(notifications(row, "SUCCESS"), 0);
    EXPECT_EQ(notifications(row, "DELIVERED"), 0);
    EXPECT_EQ(worker->heldRows(), 0); // nothing more can come for it
    worker->StopSMPP();
    worker.reset();

    // With a try left it goes again, and that try settles by its own parts.
    db->exec(QStringLiteral("UPDATE SMS_ACCOUNT SET NO_OF_TRY = 2 WHERE ID = ?"), {acc});
    const qsizetype from = peer.eventCount();
    worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return tries(row) == 2 && status(row) == 3; }, WaitMs));
    const QStringList again = answers(from);
    ASSERT_EQ(again.size(), c.parts);
    EXPECT_FALSE(again.contains(QString()));
    ASSERT_NO_FATAL_FAILURE(sendReceipts(again));
    ASSERT_TRUE(waitUntil([&] { return status(row) == 4; }, WaitMs));
    EXPECT_EQ(errorCode(row), 0);
    EXPECT_EQ(notifications(row, "DELIVERED"), 1);
    worker->StopSMPP();
}

INSTANTIATE_TEST_SUITE_P(Parts, SmppFailedRow,
                         ::testing::Values(RefusedPart{"SecondOfTwo", 161, 2, 2}, RefusedPart{"LastOfThree", 307, 3, 3}),
                         [](const ::testing::TestParamInfo<RefusedPart> &info) { return std::string(info.param.name); });

} // namespace
