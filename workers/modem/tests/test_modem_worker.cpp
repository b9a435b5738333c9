// The GSM modem worker against the real MariaDB and the modem simulator.

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "modem/Phone.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/modem/ModemSimulator.h"
#include "workers/modem/CService.h"
#include "common/ProgramFolder.h"
#include "platform/registry/RegistryFile.h"
#include "platform/serial/SerialPortList.h"
#include "util/RotatingLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>

#include <gtest/gtest.h>

using QOVAPDUThreadMGR::CService;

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
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        ASSERT_TRUE(home.isValid());
        qputenv("QOVA_HOME", home.path().toUtf8());
        if (!sim.start())
            QOVA_MISSING_PART("no pseudo-terminal: " << sim.errorString().toStdString());
        CTimeout::setTimeUnitMs(40);
        db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    }
    void TearDown() override { CTimeout::setTimeUnitMs(1000); }

    // LATENCY is the modem's read delay: replies are taken by single reads after
    // it, so it leaves the simulator room to answer on a loaded machine.
    int addAccount(const QString &bindMode = QStringLiteral("Transceiver"), int noOfTry = 2)
    {
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, ENQUIRELINK_INTERVAL, DATAPOLL_INTERVAL, PORTNAME, "
                                "LATENCY, BIND_MODE, LOGGING, IMEI, NO_OF_TRY) VALUES ('Modem', 'P', 50, 1, ?, 60, ?, 0, '', ?)"),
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
    static int logLines(const QString &path, const QString &text)
    {
        QFile log(RotatingLog::liveFileName(path));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(log.readAll()).count(text));
    }
    static void pumpFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
    }
    static bool listed(const ModemSimulator &s)
    {
        for (const QByteArray &c : s.commands())
            if (c.startsWith("AT+CMGL"))
                return true;
        return false;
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
    EXPECT_EQ(worker->DetectPhone(sim.portPath(), QString(), true, 60), QString());
    EXPECT_EQ(worker->StopPhone(), 1);
    EXPECT_EQ(state(acc), 0);
    EXPECT_EQ(worker->DisconnectCount(), 1);

    CService detector;
    detector.setCallerID(callerIdentity());
    EXPECT_EQ(detector.DetectPhone(sim.portPath(), QString(), false, 60), sim.portPath());
    const QStringList fields = detector.DetectPhone(sim.portPath(), QString(), true, 60).split(QLatin1Char(';'));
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

TEST_F(ModemWorker, UndecodableMessagesLeaveATraceAndAreDeleted)
{
    const int acc = addAccount(QStringLiteral("Receiver")); // LOGGING 0
    // TP-UDL past the data, then a time stamp in month 13, then "hello"
    const QByteArray cut = "00040B915155214365F700009021524103500009E8329BFD06";
    const QByteArray month13 = "00040B915155214365F700009031524103500005E8329BFD06";
    sim.addMessage({1, 0, cut, -1});
    sim.addMessage({2, 0, month13, -1});
    sim.addMessage({3, 0, "07919471000000F0040C919451550500100000623010700000000" "5E8329BFD06", -1});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return sim.messages().isEmpty(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")), 1);
    const QString log = worker->connectionLogPath();
    const QString line = QStringLiteral("Undecodable message received. Connection ID : %1, ").arg(acc);
    EXPECT_EQ(logLines(log, line + QStringLiteral("Reason : undecodable PDU, PDU : ") + QString::fromLatin1(cut)), 1);
    EXPECT_EQ(logLines(log, line + QStringLiteral("Sender : 15551234567, Reason : unreadable time stamp, PDU : ")
                                + QString::fromLatin1(month13)),
              1);
    int deletes = 0;
    for (const QByteArray &c : sim.commands())
        deletes += c.startsWith("AT+CMGD=") ? 1 : 0;
    EXPECT_EQ(deletes, 3);
    EXPECT_EQ(worker->StopPhone(), 1);
}

TEST_F(ModemWorker, SilentModemGivesStateTwo)
{
    db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, ENQUIRELINK_INTERVAL, DATAPOLL_INTERVAL, PORTNAME, "
                            "LATENCY, BIND_MODE, LOGGING, IMEI, NO_OF_TRY) VALUES ('Modem', 'P', 1, 0, ?, 60, '', 0, '', 1)"),
             {sim.portPath()});
    const int acc = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    auto worker = start(acc);
    worker->phone().setAnswerTimeLimit(200);
    sim.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return state(acc) == 2; }));
    EXPECT_TRUE(worker->AccountError());
}

TEST_F(ModemWorker, PollsByBindMode)
{
    struct Case {
        const char *mode;
        bool sends, reads;
    };
    const Case cases[] = {{"Transmitter", true, false}, {"Receiver", false, true}, {"Transceiver", true, true},
                          {"", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        sim.clearRecords();
        sim.setMessages({{1, 0, "07919471000000F0040C919451550500100000623010700000000" "5E8329BFD06", -1}});
        const int acc = addAccount(QString::fromLatin1(c.mode));
        const int row = queue(acc, QStringLiteral("mode"));
        const int storedBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN"));
        auto worker = start(acc);
        if (c.sends) {
            EXPECT_TRUE(waitUntil([&] { return status(row) == 3; }));
        }
        if (c.reads) {
            EXPECT_TRUE(waitUntil([&] { return sim.messages().isEmpty(); }));
        }
        pumpFor(300); // several more polls
        EXPECT_EQ(status(row), c.sends ? 3 : 0);
        EXPECT_EQ(sim.submissions().size(), c.sends ? 1 : 0);
        EXPECT_EQ(listed(sim), c.reads);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")) - storedBefore, c.reads ? 1 : 0);
        EXPECT_EQ(sim.messages().size(), c.reads ? 0 : 1);
        EXPECT_EQ(state(acc), 1);
        worker->StopPhone();
        // the row of a mode that does not send must not go out with the next case
        db->exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row});
    }
}

TEST_F(ModemWorker, DisconnectEndsAPassAfterItsNextSentRow)
{
    const int acc = addAccount(QStringLiteral("Transmitter"));
    // a batch of five rows: only the request ends the first pass early
    db->exec(QStringLiteral("UPDATE SMS_ACCOUNT SET DATAPOLL_INTERVAL = 5 WHERE ID = ?"), {acc});
    QList<int> rows;
    for (int i = 0; i < 3; ++i)
        rows << queue(acc, QStringLiteral("row %1").arg(i));
    auto worker = std::make_unique<CService>();
    worker->setCallerID(callerIdentity());
    worker->phone().setAnswerTimeLimit(1500);
    worker->Disconnect(); // made while no pass runs: waits for the next one
    ASSERT_EQ(worker->StartPhone(QStringLiteral("MYSQL"), db->connectionString(), acc), 1);
    ASSERT_TRUE(waitUntil([&] { return status(rows[0]) == 3 && status(rows[1]) == 3 && status(rows[2]) == 3; }));
    const QString log = worker->connectionLogPath();
    // the first pass ended after one row, the next one sent the other two
    EXPECT_EQ(logLines(log, QStringLiteral("Initiating message sending")), 2);
    EXPECT_EQ(logLines(log, QStringLiteral("Completed message sending")), 2);
    EXPECT_EQ(sim.submissions().size(), 3);
    EXPECT_EQ(state(acc), 1);
    worker->StopPhone();
}

TEST_F(ModemWorker, AMiddlePartRefusedFailsTheRow)
{
    const int acc = addAccount(QStringLiteral("Transmitter"), 2);
    const int row = queue(acc, QString(400, QLatin1Char('z'))); // three parts of at most 153 septets
    // the second part is refused: the first one was taken when the worker yields after it
    bool armed = false;
    QTimer refuser;
    QObject::connect(&refuser, &QTimer::timeout, [&] {
        if (!armed && sim.submissions().size() == 1) {
            armed = true;
            sim.failNextSends(1, "+CMS ERROR: 500");
        }
    });
    refuser.start(0);
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("SELECT TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}) >= 1; }));
    refuser.stop();
    ASSERT_TRUE(armed);
    EXPECT_EQ(status(row), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}), 1);
    EXPECT_EQ(sim.submissions().size(), 2); // no third part after the refusal
    EXPECT_EQ(worker->SendCount(), 0);
    // the second try sends all three parts and gives 3
    ASSERT_TRUE(waitUntil([&] { return status(row) == 3; }));
    EXPECT_EQ(sim.submissions().size(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {row}), 1);
    worker->StopPhone();
}

TEST_F(ModemWorker, DetectPhoneSearchesTheRegistryPortList)
{
    QTemporaryDir regDir;
    const QString regPath = regDir.filePath(QStringLiteral("registry.reg"));
    qputenv("QOVA_REGISTRY", regPath.toUtf8());
    RegistryFile reg(regPath);
    const QString key = QString::fromLatin1(SerialPortList::RegistryKey);
    ASSERT_TRUE(reg.setValue(key, QStringLiteral("\\Device\\QovaNone0"), RegistryValue::fromString(home.filePath("none0"))));
    ASSERT_TRUE(reg.setValue(key, QStringLiteral("\\Device\\QovaSim"), RegistryValue::fromString(sim.portPath())));

    struct Case {
        QString imei;
        QString expected;
    };
    const Case cases[] = {{QStringLiteral("356938035643809"), sim.portPath()}, {QStringLiteral("000000000000000"), QString()}};
    const QString serverLog = programFilePath(QStringLiteral("QOVA.log"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.imei.toStdString());
        CService detector;
        detector.setCallerID(callerIdentity());
        EXPECT_EQ(detector.DetectPhone(QString(), c.imei, false, 60), c.expected);
    }
    qunsetenv("QOVA_REGISTRY");
    EXPECT_EQ(logLines(serverLog, QStringLiteral("Checking for GSM Modem on infrared ports...")), 2);
    EXPECT_EQ(logLines(serverLog, QStringLiteral("GSM Modem detected at port ") + sim.portPath()), 1);
    EXPECT_EQ(logLines(serverLog, QStringLiteral("Could not detect GSM Modem.")), 1);
}

} // namespace
