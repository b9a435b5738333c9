// The SMPP worker's send passes, reconnection, receipts and outage handling
// against the real MariaDB and the SMSC peer.

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "smpp/session/CSession.h"
#include "testing/db/TcpRelay.h"
#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

namespace {

class SmppPasses : public SmppWorkerFixture
{
protected:
    int countStatus(int account, int state)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = ?"),
                     {account, state});
    }
    void queueMany(int account, int n, const QString &prefix)
    {
        // one statement: the rows are committed together
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("(?, 5, 9999, '4915550001', ?, 1, 1)");
            values << account << QStringLiteral("%1 %2").arg(prefix).arg(i);
        }
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                                "ADDR_TON, ADDR_NPI) VALUES ")
                     + marks.join(QLatin1Char(',')),
                 values);
    }
};

TEST_F(SmppPasses, MaxMessagesZeroDrainsTheQueue)
{
    // more than one unthrottled batch; after the first pass the poll
    // interval is made far longer than the test: only passes that follow a
    // full batch at once can send the rest
    const int rows = QOVASMPP34ThreadMGR::CService::UnthrottledBatch * 3 / 2;
    const int acc = addAccount({{"MAX_MESSAGES", 0}, {"DATAPOLL_INTERVAL", 1}});
    queueMany(acc, rows, QStringLiteral("drain"));
    auto worker = start(acc);
    ASSERT_TRUE(peer.waitForPdu(QStringLiteral("submit_sm")));
    CTimeout::setTimeUnitMs(600000);
    ASSERT_TRUE(waitUntil([&] { return countStatus(acc, 3) == rows; }, 30000)) << countStatus(acc, 3);
    EXPECT_EQ(peer.command({{"cmd", "counts"}}).value("accepted").toInt(), rows);
    EXPECT_EQ(worker->SendCount(), rows);
    worker->StopSMPP();
}

TEST_F(SmppPasses, StopInsideAPassYield)
{
    // 20 rows a second: the pass waits inside its throttle between rows
    const int acc = addAccount({{"MAX_MESSAGES", 20}, {"DATAPOLL_INTERVAL", 5}});
    QList<int> rows;
    for (int i = 0; i < 8; ++i)
        rows << queue(acc, {{"MESSAGE_TEXT", QStringLiteral("yield %1").arg(i)}});
    auto worker = start(acc);
    qint32 sentAtStop = -1;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // runs inside the pass: the throttle and the yields handle events
        if (sentAtStop < 0 && worker->SendCount() >= 2) {
            sentAtStop = worker->SendCount();
            worker->StopSMPP();
        }
    });
    stopper.start(1);
    ASSERT_TRUE(waitUntil([&] { return sentAtStop >= 0; }));
    stopper.stop();
    EXPECT_EQ(accountState(acc), 0);
    EXPECT_FALSE(worker->sessionIsUp());
    pumpFor(300); // the pass ended without touching the closed session
    EXPECT_EQ(worker->SendCount(), sentAtStop);
    EXPECT_EQ(peer.pdus(QStringLiteral("submit_sm")).size(), sentAtStop);
    int unsent = 0;
    for (int row : rows)
        unsent += status(row) == 0 ? 1 : 0;
    EXPECT_EQ(unsent, rows.size() - sentAtStop);
    EXPECT_EQ(logLines(*worker, QStringLiteral("Completed message sending")), 1);
    // and it starts again on the same object
    ASSERT_EQ(worker->StartSMPP(QStringLiteral("MYSQL"), db->connectionString(), acc), 1);
    ASSERT_TRUE(waitUntil([&] {
        for (int row : rows)
            if (status(row) != 3)
                return false;
        return true;
    }));
    worker->StopSMPP();
}

TEST_F(SmppPasses, ReconnectionAttempts)
{
    struct Case {
        int retryCount;
        int failedAttempts; // binds refused before the SMSC takes them again
        bool bound;
        int disconnects;
    };
    const Case cases[] = {
        {3, 2, true, 3},  // the third attempt succeeds
        {0, 0, false, 1}, // no reconnection at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.retryCount);
        const int acc = addAccount({{"RETRY_COUNT", c.retryCount}, {"RETRY_INTERVAL", 3}});
        auto worker = start(acc);
        ASSERT_TRUE(peer.setBindStatus(0x0D));
        ASSERT_TRUE(peer.dropSession());
        ASSERT_TRUE(waitUntil([&] { return worker->DisconnectCount() == 1 + c.failedAttempts; }));
        ASSERT_TRUE(peer.setBindStatus(0));
        pumpFor(600); // five retry intervals
        EXPECT_EQ(worker->sessionIsUp(), c.bound);
        EXPECT_EQ(worker->DisconnectCount(), c.disconnects);
        EXPECT_EQ(accountState(acc), c.bound ? 1 : 2);
        EXPECT_EQ(worker->AccountError(), !c.bound);
        if (c.bound) {
            const int row = queue(acc);
            EXPECT_TRUE(waitUntil([&] { return status(row) == 3; }));
        }
        // a stop while bound or while down without reconnection: STATE 0 either way
        EXPECT_EQ(worker->StopSMPP(), 1);
        EXPECT_EQ(accountState(acc), 0);
    }
}

TEST_F(SmppPasses, PayloadTlvForUnsplitRowsOnly)
{
    const int acc = addAccount({{"USE_PAYLOAD_TLV", 1}});
    const int whole = queue(acc, {{"MESSAGE_TEXT", "in the payload"}});
    const int split = queue(acc, {{"MESSAGE_TEXT", QString(200, 'p')}});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(whole) == 3 && status(split) == 3; }));
    const QList<QJsonObject> submits = peer.pdus(QStringLiteral("submit_sm"));
    ASSERT_EQ(submits.size(), 3);
    auto payloadOf = [](const QJsonObject &pdu) {
        for (const QJsonValue &t : pdu.value("tlvs").toArray())
            if (t.toObject().value("tag").toInt() == 0x0424)
                return t.toObject().value("hex").toString();
        return QString();
    };
    EXPECT_EQ(payloadOf(submits.at(0)), SmscPeer::hex("in the payload"));
    EXPECT_EQ(submits.at(0).value("fields").toObject().value("sm_length").toInt(), 0);
    for (int i : {1, 2}) {
        EXPECT_TRUE(payloadOf(submits.at(i)).isEmpty());
        EXPECT_TRUE(submits.at(i).value("short_message_hex").toString().startsWith(QStringLiteral("050003")));
    }
    worker->StopSMPP();
}

TEST_F(SmppPasses, ReceiptStatesAndTheirNotifications)
{
    struct Case {
        const char *stat;
        int state;
        bool delivered; // a DELIVERED notification
    };
    const Case cases[] = {{"DELIVRD", 4, true}, {"EXPIRED", 5, false}, {"UNDELIV", 7, false}, {"NOSUCHW", 9, false}};
    const int acc = addAccount();
    QList<int> rows;
    for (const Case &c : cases)
        rows << queue(acc, {{"ACKREQD", 1}, {"MESSAGE_TEXT", QString::fromLatin1(c.stat)}});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return countStatus(acc, 3) == rows.size(); }));
    for (int i = 0; i < rows.size(); ++i) {
        const QString id = db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {rows[i]}).toString();
        ASSERT_GT(peer.sendReceipt(id, QString::fromLatin1(cases[i].stat)), 0);
    }
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].stat);
        EXPECT_TRUE(waitUntil([&] { return status(rows[i]) == cases[i].state; })) << status(rows[i]);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE "
                                       "'type:NOTIFY_DELIVERED%'"),
                        {rows[i]}),
                  cases[i].delivered ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {rows[i]}),
                  cases[i].delivered ? 2 : 1);
    }
    worker->StopSMPP();
}

TEST_F(SmppPasses, StateOutsideOneToTenIsLoggedNotWritten)
{
    const int acc = addAccount();
    const int row = queue(acc);
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(row) == 3; }));
    for (int state : {0, 11, -1}) {
        auto m = std::make_shared<CMessage>();
        m->KavriMessageID = QString::number(row);
        m->KavriTries = 2;
        m->State = static_cast<MessageStates>(state);
        emit worker->session().OnMessageStateChanged(m);
        EXPECT_EQ(logLines(*worker, QStringLiteral("State %1 of MESSAGE_ID : %2 not recorded.").arg(state).arg(row)), 1);
    }
    EXPECT_EQ(status(row), 3);
    EXPECT_EQ(tries(row), 1);
    EXPECT_TRUE(worker->sessionIsUp());
    worker->StopSMPP();
}

TEST_F(SmppPasses, OutageHoldsTheStatesAndEndsByItself)
{
    const int acc = addAccount({{"MAX_MESSAGES", 0}});
    auto worker = start(acc);
    // the worker's database account is locked and its connection killed:
    // the next statement finds the connection gone and every reopen fails
    auto cutDatabase = [&] {
        db->exec(QStringLiteral("ALTER USER '%1'@'%' ACCOUNT LOCK").arg(db->user()));
        db->killSessions();
    };
    auto restoreDatabase = [&] { db->exec(QStringLiteral("ALTER USER '%1'@'%' ACCOUNT UNLOCK").arg(db->user())); };
    auto responsesSent = [&] {
        int n = 0;
        for (const QJsonObject &e : peer.events())
            n += e.value("event").toString() == "sent" && e.value("command").toString() == "submit_sm_resp" ? 1 : 0;
        return n;
    };

    // a response and a received message meet the outage
    ASSERT_TRUE(peer.setSubmitDelay(300));
    const int during = queue(acc, {{"MESSAGE_TEXT", "during"}});
    ASSERT_TRUE(waitUntil([&] { return status(during) == 1; }));
    cutDatabase();
    ASSERT_TRUE(waitUntil([&] { return logLines(*worker, QStringLiteral("Database connection lost.")) == 1; }));
    peer.command({{"cmd", "deliver_sm"},
                  {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                  {"short_message_hex", SmscPeer::hex("while away")}});
    ASSERT_TRUE(waitUntil([&] { return peer.pdus(QStringLiteral("deliver_sm_resp")).size() == 1 && responsesSent() == 1; }));
    EXPECT_EQ(peer.pdus(QStringLiteral("deliver_sm_resp")).last().value("command_status").toInt(), 0x64);
    pumpFor(400); // two reopen attempts fail
    EXPECT_EQ(status(during), 1);
    EXPECT_TRUE(worker->sessionIsUp());
    EXPECT_EQ(logLines(*worker, QStringLiteral("Database connection lost.")), 1); // one error block

    // back: the held states are written, STATE 1, sending goes on
    restoreDatabase();
    // the reopen runs on the database thread; its end reaches the worker's thread queued
    ASSERT_TRUE(waitUntil([&] {
        return status(during) == 3 && logLines(*worker, QStringLiteral("Database connection restored.")) > 0;
    }));
    EXPECT_EQ(logLines(*worker, QStringLiteral("Database connection restored.")), 1);
    EXPECT_EQ(accountState(acc), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {during}), 1);
    const int after = queue(acc, {{"MESSAGE_TEXT", "after"}});
    EXPECT_TRUE(waitUntil([&] { return status(after) == 3; }));
    EXPECT_EQ(acceptedByText().value(QStringLiteral("during")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")), 0); // refused, not lost: the SMSC keeps it

    // a stop during an outage names what it could not write, and writes nothing later
    const int last = queue(acc, {{"MESSAGE_TEXT", "last"}});
    ASSERT_TRUE(waitUntil([&] { return status(last) == 1; }));
    const int sentBefore = responsesSent();
    cutDatabase();
    ASSERT_TRUE(waitUntil([&] { return responsesSent() == sentBefore + 1; }));
    pumpFor(100);
    worker->StopSMPP();
    EXPECT_EQ(logLines(*worker, QStringLiteral("Stopped during a database outage; these states were not written:")), 1);
    EXPECT_EQ(logLines(*worker, QStringLiteral("MESSAGE_ID : %1 TRY : 1 STATE : 3 SMSC_ID : ").arg(last)), 1);
    restoreDatabase();
    pumpFor(400);
    EXPECT_EQ(status(last), 1);
}

TEST_F(SmppPasses, StalledDatabaseEndsAsAnOutage)
{
    // The worker's database connection goes through a relay that stops
    // forwarding without closing: the server seems alive but never answers.
    TcpRelay relay(db->host(), quint16(db->port()));
    ASSERT_TRUE(relay.start());
    QString viaRelay = db->connectionString();
    viaRelay.replace(QRegularExpression(QStringLiteral("PORT=[0-9]+")), QStringLiteral("PORT=%1").arg(relay.port()));
    const int acc = addAccount({{"MAX_MESSAGES", 0}});
    QOVASMPP34ThreadMGR::CService worker;
    worker.setCallerID(callerIdentity());
    worker.database().setTimeouts(1, 1);
    ASSERT_EQ(worker.StartSMPP(QStringLiteral("MYSQL"), viaRelay, acc, QString()), 1)
        << worker.lastError().description.toStdString();
    ASSERT_TRUE(peer.set({{"redeliver", true}}));

    const int before = queue(acc, {{"MESSAGE_TEXT", "before"}, {"ACKREQD", 1}});
    ASSERT_TRUE(waitUntil([&] { return status(before) == 3; }));
    const QString smscId = db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {before}).toString();

    relay.pause();
    // a receipt meets the stalled server: its state is held
    ASSERT_GT(peer.sendReceipt(smscId), 0);
    ASSERT_TRUE(waitUntil([&] { return logLines(worker, QStringLiteral("Database connection lost.")) == 1; }, 20000));
    EXPECT_TRUE(worker.sessionIsUp());
    EXPECT_EQ(status(before), 3);
    // a received message is refused while the outage lasts, and comes again
    peer.command({{"cmd", "deliver_sm"},
                  {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                  {"short_message_hex", SmscPeer::hex("while stalled")}});
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject &r : peer.pdus(QStringLiteral("deliver_sm_resp")))
            if (r.value("command_status").toInt() == 0x64)
                return true;
        return false;
    }));
    const int during = queue(acc, {{"MESSAGE_TEXT", "during"}});

    relay.resume();
    ASSERT_TRUE(waitUntil([&] {
        return status(before) == 4 && status(during) == 3
            && count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")) == 1;
    }, 20000));
    EXPECT_EQ(logLines(worker, QStringLiteral("Database connection lost.")), 1);
    EXPECT_TRUE(worker.sessionIsUp());
    EXPECT_EQ(worker.DisconnectCount(), 0);
    EXPECT_EQ(accountState(acc), 1);
    // every row once
    EXPECT_EQ(acceptedByText().value(QStringLiteral("before")), 1);
    EXPECT_EQ(acceptedByText().value(QStringLiteral("during")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE "
                                   "'type:NOTIFY_DELIVERED%'"),
                    {before}),
              1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL_IN")).toString(),
              QStringLiteral("while stalled"));
    EXPECT_GT(relay.accepted(), 1); // the worker reconnected past the stalled connection
    worker.StopSMPP();
}

} // namespace
