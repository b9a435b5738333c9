// The SMPP connection worker against the real MariaDB and the SMSC peer.

#include "common/CallerIdentity.h"
#include "platform/com/ServerHost.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"
#include "workers/smpp/CService.h"
#include "workers/smpp/SmppWorkerServer.h"
#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

using QOVASMPP34ThreadMGR::CService;

namespace {

QString hexOf(const QString &latin1) { return SmscPeer::hex(latin1.toLatin1()); }

class SmppWorker : public SmppWorkerFixture
{
};

TEST_F(SmppWorker, RowsOfEveryKindReachThePeerAndComeBackWithReceipts)
{
    const int acc = addAccount();
    const QString cyr = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const int plain = queue(acc, {{"ACKREQD", 1}});
    const int ucs2 = queue(acc, {{"UNICODE", 1}, {"MESSAGE_TEXT", cyr + emoji}, {"ACKREQD", 1}});
    const int flash = queue(acc, {{"FLASH", 1}, {"MESSAGE_TEXT", "flash"}, {"SENDER_ADDRESS", ""}});
    const int longRow = queue(acc, {{"MESSAGE_TEXT", QString(161, 'x')}, {"ACKREQD", 1}, {"SENDER_ADDRESS", "ME"}});
    const int refused = queue(acc, {{"MESSAGE_TO", "555-1234"}});

    auto worker = start(acc);
    EXPECT_EQ(accountState(acc), 1);
    ASSERT_TRUE(waitUntil([&] { return status(plain) == 3 && status(ucs2) == 3 && status(flash) == 3 && status(longRow) == 3; }));
    EXPECT_EQ(status(refused), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {refused}), 11);

    const QList<QJsonObject> submits = peer.pdus(QStringLiteral("submit_sm"));
    ASSERT_EQ(submits.size(), 5); // the long row in two parts
    auto fields = [&](int i) { return submits.at(i).value(QStringLiteral("fields")).toObject(); };
    for (int i = 0; i < submits.size(); ++i) {
        const QJsonObject f = fields(i);
        EXPECT_EQ(f.value("destination_addr").toString(), QStringLiteral("4915550001"));
        EXPECT_EQ(f.value("source_addr_ton").toInt(), 1);
        EXPECT_EQ(f.value("dest_addr_npi").toInt(), 1);
    }
    // plain: 7-bit, receipt asked, account sender
    EXPECT_EQ(fields(0).value("source_addr").toString(), QStringLiteral("SRC"));
    EXPECT_EQ(fields(0).value("registered_delivery").toInt(), 1);
    EXPECT_EQ(fields(0).value("data_coding").toInt(), 0);
    // UCS-2 in UTF-16BE, emoji as a surrogate pair
    EXPECT_EQ(fields(1).value("data_coding").toInt(), 8);
    EXPECT_EQ(submits.at(1).value("short_message_hex").toString(), QStringLiteral("041F04400438043204350442D83DDE00"));
    // flash: UCS-2, empty sender, no receipt
    EXPECT_EQ(fields(2).value("data_coding").toInt(), 24);
    EXPECT_EQ(fields(2).value("source_addr").toString(), QString());
    EXPECT_EQ(fields(2).value("registered_delivery").toInt(), 0);
    EXPECT_EQ(submits.at(2).value("short_message_hex").toString(), QStringLiteral("0066006C006100730068"));
    // long: two parts with UDH, esm_class 64
    for (int i : {3, 4}) {
        EXPECT_EQ(fields(i).value("esm_class").toInt(), 64);
        EXPECT_EQ(fields(i).value("source_addr").toString(), QStringLiteral("ME"));
        EXPECT_TRUE(submits.at(i).value("short_message_hex").toString().startsWith(
            QStringLiteral("050003") + submits.at(3).value("short_message_hex").toString().mid(6, 2) + QStringLiteral("020") + QString::number(i - 2)));
    }

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE TRY_COUNT = 1 AND ID <> ?"), {refused}), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_TEXT LIKE 'type:NOTIFY_SUCCESS%'")), 4);

    // receipts: the plain row delivered, the UCS-2 row expired, both parts of the long one delivered
    const QString idPlain = db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {plain}).toString();
    const QString idUcs2 = db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {ucs2}).toString();
    EXPECT_FALSE(idPlain.isEmpty());
    ASSERT_GT(peer.sendReceipt(idPlain), 0);
    ASSERT_GT(peer.sendReceipt(idUcs2, QStringLiteral("EXPIRED")), 0);
    ASSERT_TRUE(waitUntil([&] { return status(plain) == 4 && status(ucs2) == 5; }));
    const QList<QJsonObject> sent = peer.events();
    QStringList longIds;
    for (const QJsonObject &e : sent)
        if (e.value("event").toString() == "sent" && e.value("command").toString() == "submit_sm_resp")
            longIds << e.value("fields").toObject().value("message_id").toString();
    ASSERT_EQ(longIds.size(), 5);
    ASSERT_GT(peer.sendReceipt(longIds.at(4)), 0);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")) > 0 && peer.pdus("deliver_sm_resp").size() == 3; }));
    EXPECT_EQ(status(longRow), 3); // one part still without a receipt
    ASSERT_GT(peer.sendReceipt(longIds.at(3)), 0);
    ASSERT_TRUE(waitUntil([&] { return status(longRow) == 4; }));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {longRow}).toString(), longIds.at(3));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_TEXT LIKE 'type:NOTIFY_DELIVERED%'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {longRow}), 2);

    worker->StopSMPP();
    EXPECT_EQ(accountState(acc), 0);
}

TEST_F(SmppWorker, ReceivedMessagesAreAnsweredAfterTheirCommit)
{
    const int acc = addAccount();
    auto worker = start(acc);
    auto udh = [](int ref, int total, int seq, const QString &text) {
        return QStringLiteral("050003%1%2%3").arg(ref, 2, 16, QLatin1Char('0')).arg(total, 2, 16, QLatin1Char('0'))
                   .arg(seq, 2, 16, QLatin1Char('0')).toUpper() + hexOf(text);
    };
    const QJsonObject single{{"source_addr", "4917000"}, {"destination_addr", "1234"}};
    QJsonObject part = single;
    part["esm_class"] = 0x40;
    ASSERT_GT(peer.command({{"cmd", "deliver_sm"}, {"fields", single}, {"short_message_hex", hexOf("it's me")}}).value("sequence_number").toInt(), 0);
    for (int seq : {3, 1, 1, 2})
        peer.command({{"cmd", "deliver_sm"}, {"fields", part}, {"short_message_hex", udh(7, 3, seq, QStringLiteral("p%1").arg(seq))}});
    ASSERT_TRUE(waitUntil([&] { return peer.pdus("deliver_sm_resp").size() == 5; }));
    for (const QJsonObject &r : peer.pdus("deliver_sm_resp"))
        EXPECT_EQ(r.value("command_status").toInt(), 0);
    QSqlQuery q = db->exec(QStringLiteral("SELECT MESSAGE_TEXT, MSG_ALLRECVD, MESSAGE_TO FROM SMS_MESSAGE_POOL_IN ORDER BY ID"));
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    EXPECT_EQ(texts, QStringList({"it's me|1|1234", "p1p2p3|1|1234"}));
    EXPECT_EQ(worker->RecvCount(), 5);

    // a store that fails with a statement error: ESME_RX_T_APPN, the connection stops with STATE 2
    db->exec(QStringLiteral("RENAME TABLE SMS_MESSAGE_POOL_IN TO SMS_MESSAGE_POOL_IN_GONE"));
    peer.command({{"cmd", "deliver_sm"}, {"fields", single}, {"short_message_hex", hexOf("lost?")}});
    ASSERT_TRUE(waitUntil([&] { return peer.pdus("deliver_sm_resp").size() == 6; }));
    EXPECT_EQ(peer.pdus("deliver_sm_resp").last().value("command_status").toInt(), 0x64);
    ASSERT_TRUE(waitUntil([&] { return accountState(acc) == 2 && !worker->sessionIsUp(); }));
    EXPECT_TRUE(worker->AccountError());
}

TEST_F(SmppWorker, PartsWithA16BitReferenceAreStoredAsOneMessage)
{
    const int acc = addAccount();
    auto worker = start(acc);
    QJsonObject part{{"source_addr", "4917000"}, {"destination_addr", "1234"}, {"esm_class", 0x40}};
    // The second part first; the first part's concatenation element after a port element.
    peer.command({{"cmd", "deliver_sm"}, {"fields", part}, {"short_message_hex", "060804BEEF0202" + hexOf("world")}});
    peer.command({{"cmd", "deliver_sm"}, {"fields", part},
                  {"short_message_hex", "0C05040B8423F00804BEEF0201" + hexOf("hello ")}});
    ASSERT_TRUE(waitUntil([&] { return peer.pdus("deliver_sm_resp").size() == 2; }));
    for (const QJsonObject &r : peer.pdus("deliver_sm_resp"))
        EXPECT_EQ(r.value("command_status").toInt(), 0);
    QSqlQuery q = db->exec(QStringLiteral("SELECT MESSAGE_TEXT, MSG_ALLRECVD FROM SMS_MESSAGE_POOL_IN"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString();
    EXPECT_EQ(rows, QStringList{"hello world|1"});
}

TEST_F(SmppWorker, UndecodableDeliverSmLeavesATraceBeforeItsRefusal)
{
    const int acc = addAccount(); // session logging off
    auto worker = start(acc);
    // UCS-2 with a user data header announced longer than the whole message
    const QJsonObject fields{{"source_addr", "4917000"}, {"destination_addr", "1234"}, {"esm_class", 0x40},
                             {"data_coding", 8}};
    peer.command({{"cmd", "deliver_sm"}, {"fields", fields}, {"short_message_hex", "0900480069"}});
    ASSERT_TRUE(waitUntil([&] { return peer.pdus("deliver_sm_resp").size() == 1; }));
    EXPECT_EQ(peer.pdus("deliver_sm_resp").first().value("command_status").toInt(), 0x65);
    QString raw;
    for (const QJsonObject &e : peer.events())
        if (e.value("event").toString() == "sent" && e.value("command").toString() == "deliver_sm")
            raw = e.value("raw_hex").toString().toUpper();
    ASSERT_FALSE(raw.isEmpty());
    // Written by the time the answer left.
    EXPECT_EQ(logLines(*worker, QStringLiteral("Undecodable message received. Connection ID : %1, Sender : 4917000, "
                                               "Reason : undecodable deliver_sm: Invalid procedure call or argument, "
                                               "PDU : ").arg(acc) + raw),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")), 0);
    EXPECT_TRUE(worker->sessionIsUp());
}

TEST_F(SmppWorker, StartMappingsStopAndCounters)
{
    struct Case {
        const char *bind, *version;
        const char *command;
        int interfaceVersion;
    };
    const Case cases[] = {{"transceiver", "3.3", "bind_transceiver", 0x33},
                          {"Receiver", "5.0", "bind_receiver", 0x34},
                          {"other", "", "bind_transmitter", 0x34}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bind);
        const int acc = addAccount({{"BIND_MODE", c.bind}, {"INTERFACE_VERSION", c.version}});
        const qsizetype from = peer.eventCount();
        auto worker = start(acc);
        auto bind = peer.waitForEvent([&](const QJsonObject &e) { return e.value("event") == "pdu" && e.value("command").toString().startsWith("bind_"); }, 5000, from);
        ASSERT_TRUE(bind);
        EXPECT_EQ(bind->value("command").toString(), QString::fromLatin1(c.command));
        EXPECT_EQ(bind->value("fields").toObject().value("interface_version").toInt(), c.interfaceVersion);
        EXPECT_EQ(bind->value("fields").toObject().value("addr_ton").toInt(), 0);
        EXPECT_EQ(bind->value("fields").toObject().value("addr_npi").toInt(), 0);
        EXPECT_EQ(worker->StopSMPP(), 1);
        EXPECT_EQ(accountState(acc), 0);
        EXPECT_EQ(worker->StopSMPP(), 1); // again, without a connection
        EXPECT_EQ(accountState(acc), 0);
    }
    QFile log(QDir(home.path()).filePath(QStringLiteral("SMSC Test[01].LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("SMSC Test started without Agents "));

    // no account row: 0; an unknown DBType word: 0 with STATE 2
    CService none;
    none.setCallerID(callerIdentity());
    EXPECT_EQ(none.StartSMPP(QStringLiteral("MYSQL"), db->connectionString(), 9999), 0);
    const int acc = addAccount();
    CService fox;
    fox.setCallerID(callerIdentity());
    EXPECT_EQ(fox.StartSMPP(QStringLiteral("FOXPRO"), db->connectionString(), acc), 0);
    EXPECT_EQ(accountState(acc), 2);
    // a Null SMSC_PORT fails the start with an error and writes no STATE
    const int nullPort = addAccount({{"SMSC_PORT", QVariant()}});
    CService np;
    np.setCallerID(callerIdentity());
    EXPECT_EQ(np.StartSMPP(QStringLiteral("MYSQL"), db->connectionString(), nullPort), 0);
    EXPECT_EQ(np.lastError().number, 94);
    EXPECT_EQ(accountState(nullPort), 0);
}

TEST_F(SmppWorker, DeadSmscGivesUpAfterRetryCount)
{
    const int acc = addAccount({{"RETRY_COUNT", 3}, {"RETRY_INTERVAL", 1}});
    auto worker = start(acc);
    ASSERT_TRUE(peer.dropSession());
    peer.setBindStatus(0x0D); // every later bind refused
    ASSERT_TRUE(waitUntil([&] { return worker->DisconnectCount() == 4; }));
    // the timer stops after the third failed attempt: no fifth close
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() > 400; }, 1000);
    EXPECT_EQ(worker->DisconnectCount(), 4);
    EXPECT_EQ(accountState(acc), 2);
    EXPECT_TRUE(worker->AccountError());
}

TEST_F(SmppWorker, SlowResponseIsNotSentTwiceAndRefusalsUseTheTries)
{
    const int acc = addAccount({{"NO_OF_TRY", 3}});
    peer.setSubmitDelay(400); // ten poll intervals
    const int row = queue(acc);
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(row) == 3; }));
    EXPECT_EQ(peer.pdus("submit_sm").size(), 1);
    peer.setSubmitDelay(0);

    peer.setSubmitStatus(0x45); // every submit refused
    const int refusedRow = queue(acc, {{"MESSAGE_TO", "4915550002"}});
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ID = ?"), {refusedRow}) == 3 && status(refusedRow) == 2; }));
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() > 300; }, 1000);
    EXPECT_EQ(peer.pdus("submit_sm").size(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {refusedRow}), 0x45);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE 'type:NOTIFY_FAILURE%'"), {refusedRow}), 1);
    worker->StopSMPP();
}

TEST_F(SmppWorker, CallsThroughTheServerHost)
{
    const int acc = addAccount();
    std::shared_ptr<Apartment> apartment = SmppWorkerServer::createService();
    ASSERT_TRUE(apartment && apartment->isRunning()) << apartment->errorString().toStdString();
    const QString con = db->connectionString();
    apartment->call<CService>([](CService &s) { s.setCallerID(callerIdentity()); });
    // the peer's events are read on this thread while the worker binds on its own
    EXPECT_EQ(apartment->call<CService>([&](CService &s) { return s.StartSMPP(QStringLiteral("MYSQL"), con, acc, QStringLiteral("3,4")); }), 1);
    EXPECT_EQ(apartment->call<CService>([](CService &s) { return s.GetProcessID(); }), SmppWorkerServer::host()->GetProcessID());
    EXPECT_EQ(accountState(acc), 1);
    EXPECT_FALSE(apartment->call<CService>([](CService &s) { return s.AccountError(); }));
    EXPECT_TRUE(ServerHost::endProcess(SmppWorkerServer::host()->GetProcessID()));
    EXPECT_FALSE(apartment->isRunning());
}

} // namespace
