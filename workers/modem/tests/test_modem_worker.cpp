// The GSM modem worker against the real MariaDB and the modem simulator.

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "modem/Phone.h"
#include "testing/db/TestDatabase.h"
#include "testing/modem/ModemSimulator.h"
#include "workers/modem/CService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

class ModemWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::available())
            GTEST_SKIP() << TestDatabase::unavailableReason().toStdString();
        ASSERT_TRUE(home.isValid());
        qputenv("QOVA_HOME", home.path().toUtf8());
        if (!sim.start())
            GTEST_SKIP() << "no pseudo-terminal: " << sim.errorString().toStdString();
        CTimeout::setTimeUnitMs(40);
        db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    }
    void TearDown() override { CTimeout::setTimeUnitMs(1000); }

    int addAccount(const QString &bindMode = QStringLiteral("Transceiver"), int noOfTry = 2)
    {
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, ENQUIRELINK_INTERVAL, DATAPOLL_INTERVAL, PORTNAME, "
                                "LATENCY, BIND_MODE, LOGGING, IMEI, NO_OF_TRY) VALUES ('Modem', 'P', 50, 1, ?, 5, ?, 0, '', ?)"),
                 {sim.portPath(), bindMode, noOfTry});
        return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    }
    int queue(int account, const QString &text, const QString &to = QStringLiteral("4915550001"), int unicode = 0)
    {
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                                "`UNICODE`) VALUES (?, 5, 9999, ?, ?, ?)"),
                 {account, to, text, unicode});
        return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_MESSAGE_POOL")).toInt();
    }
    int scalar(const QString &sql, const QVariantList &v = {}) { return db->scalar(sql, v).toInt(); }
    int status(int row) { return scalar(QStringLiteral("SELECT MESSAGE_STATUS FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}); }
    int state(int acc) { return scalar(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {acc}); }

    std::unique_ptr<CService> start(int acc)
    {
        auto s = std::make_unique<CService>();
        s->setCallerID(callerIdentity());
        s->phone().setAnswerTimeLimit(1500);
        EXPECT_EQ(s->StartPhone(QStringLiteral("MYSQL"), db->connectionString(), acc), 1)
            << s->lastError().description.toStdString();
        return s;
    }

    QTemporaryDir home;
    ModemSimulator sim;
    std::unique_ptr<TestDatabase> db;
};

TEST_F(ModemWorker, SendsRecordsAndStores)
{
    const int acc = addAccount(QStringLiteral("Transceiver"), 2);
    const int plain = queue(acc, QStringLiteral("hello"));
    const int longRow = queue(acc, QString(161, QLatin1Char('y')));
    const int bad = queue(acc, QStringLiteral("x"), QStringLiteral("12.5"));
    const int refusedByModem = queue(acc, QStringLiteral("no"), QStringLiteral("4915550009"));
    sim.failSendsTo(QStringLiteral("4915550009"), "+CMS ERROR: 500");
    // "hello" from +4915550001
    sim.addMessage({1, 0, "07919471000000F0040C919451550500100000623010700000000" "5E8329BFD06", -1});

    auto worker = start(acc);
    EXPECT_EQ(state(acc), 1);
    EXPECT_EQ(worker->COMPort(), sim.portPath());
    ASSERT_TRUE(waitUntil([&] { return status(plain) == 3 && status(longRow) == 3
                                        && scalar(QStringLiteral("SELECT TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ID = ?"), {refusedByModem}) == 2; }));
    EXPECT_EQ(status(bad), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {bad}), 11);
    EXPECT_EQ(status(refusedByModem), 2);
    EXPECT_EQ(worker->SendCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_TEXT LIKE 'type:NOTIFY_SUCCESS%'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE 'type:NOTIFY_FAILURE%'"), {refusedByModem}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {bad}), 0);

    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")) == 1 && sim.messages().isEmpty(); }));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL_IN")).toString(), QStringLiteral("hello"));

    // detection is refused while this worker's session holds the port
    EXPECT_EQ(worker->DetectPhone(sim.portPath(), QString(), true, 5), QString());
    EXPECT_EQ(worker->StopPhone(), 1);
    EXPECT_EQ(state(acc), 0);
    EXPECT_EQ(worker->DisconnectCount(), 1);

    CService detector;
    detector.setCallerID(callerIdentity());
    EXPECT_EQ(detector.DetectPhone(sim.portPath(), QString(), false, 5), sim.portPath());
    const QStringList fields = detector.DetectPhone(sim.portPath(), QString(), true, 5).split(QLatin1Char(';'));
    EXPECT_EQ(fields.size(), 7);
    EXPECT_EQ(fields.value(0), sim.portPath());
}

TEST_F(ModemWorker, StoringFailureKeepsTheMessageInTheModem)
{
    const int acc = addAccount(QStringLiteral("Receiver"));
    auto worker = start(acc);
    db->exec(QStringLiteral("RENAME TABLE SMS_MESSAGE_POOL_IN TO SMS_MESSAGE_POOL_IN_GONE"));
    sim.addMessage({1, 0, "07919471000000F0040C919451550500100000623010700000000" "5E8329BFD06", -1});
    ASSERT_TRUE(waitUntil([&] { return state(acc) == 2; }));
    EXPECT_EQ(sim.messages().size(), 1);
    EXPECT_TRUE(worker->AccountError());
}

TEST_F(ModemWorker, SilentModemGivesStateTwo)
{
    db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, ENQUIRELINK_INTERVAL, DATAPOLL_INTERVAL, PORTNAME, "
                            "LATENCY, BIND_MODE, LOGGING, IMEI, NO_OF_TRY) VALUES ('Modem', 'P', 1, 0, ?, 5, '', 0, '', 1)"),
             {sim.portPath()});
    const int acc = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    auto worker = start(acc);
    worker->phone().setAnswerTimeLimit(200);
    sim.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return state(acc) == 2; }));
    EXPECT_TRUE(worker->AccountError());
}

} // namespace
