// The SMPP worker holds a row's part states only while its events may come:
// a receipt that never comes does not keep it for the worker's life.

#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <gtest/gtest.h>

using QOVASMPP34ThreadMGR::CService;

namespace {

class SmppReceiptWait : public SmppWorkerFixture
{
protected:
    void TearDown() override
    {
        CSession::setReceiptWaitMs(CSession::DefaultReceiptWaitMs);
        SmppWorkerFixture::TearDown();
    }

    // message_ids of the peer's submit_sm_resp, in order
    QStringList messageIds()
    {
        QStringList ids;
        for (const QJsonObject &e : peer.events())
            if (e.value("event").toString() == "sent" && e.value("command").toString() == "submit_sm_resp")
                ids << e.value("fields").toObject().value("message_id").toString();
        return ids;
    }

    int delivered(int row)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE "
                                    "'type:NOTIFY_DELIVERED%'"),
                     {row});
    }
};

TEST_F(SmppReceiptWait, RowsAreForgottenAfterTheReceiptWaitAndALateReceiptStillSettles)
{
    CSession::setReceiptWaitMs(1000);
    const int acc = addAccount();
    // The row without a receipt goes first: after the other two nothing is
    // sent, so the session keeps waiting for their receipts.
    const int plain = queue(acc);
    const int single = queue(acc, {{"ACKREQD", 1}});
    const int longRow = queue(acc, {{"ACKREQD", 1}, {"MESSAGE_TEXT", QString(161, 'x')}});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(plain) == 3 && status(single) == 3 && status(longRow) == 3; }));
    const QStringList ids = messageIds();
    ASSERT_EQ(ids.size(), 4); // the long row in two parts

    // the worker's own bound: no row held once the wait has passed
    ASSERT_TRUE(waitUntil([&] { return worker->heldRows() == 0; }));
    EXPECT_TRUE(worker->sessionIsUp());

    // Receipts the session still matches settle the rows as after a restart,
    // the long one once both parts have theirs.
    ASSERT_GT(peer.sendReceipt(ids.at(1)), 0);
    ASSERT_GT(peer.sendReceipt(ids.at(3)), 0);
    ASSERT_GT(peer.sendReceipt(ids.at(2)), 0);
    ASSERT_TRUE(waitUntil([&] { return status(single) == 4 && status(longRow) == 4; }));
    EXPECT_EQ(delivered(single), 1);
    EXPECT_EQ(delivered(longRow), 1);
    EXPECT_EQ(status(plain), 3);

    // A wait the session gives up at its next send: that receipt is matched no more.
    const int late = queue(acc, {{"ACKREQD", 1}});
    ASSERT_TRUE(waitUntil([&] { return status(late) == 3 && messageIds().size() == 5; }));
    const QString lateId = messageIds().last();
    ASSERT_TRUE(waitUntil([&] { return worker->heldRows() == 0; }));
    const int trigger = queue(acc);
    ASSERT_TRUE(waitUntil([&] { return status(trigger) == 3; }));
    ASSERT_GT(peer.sendReceipt(lateId), 0);
    ASSERT_TRUE(waitUntil([&] { return peer.pdus("deliver_sm_resp").size() == 4; }));
    const int check = queue(acc);
    ASSERT_TRUE(waitUntil([&] { return status(check) == 3; }));
    EXPECT_EQ(status(late), 3);
    EXPECT_EQ(delivered(late), 0);
    EXPECT_EQ(worker->heldRows(), 0);
}

} // namespace
