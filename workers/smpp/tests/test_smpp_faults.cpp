// Fault tests of the SMPP worker: the SMSC drops the connection in the middle
// of a batch, the database restarts under load, poison rows among good ones.
// QOVA_SOAK_ROUNDS=N repeats the rounds of each for soak runs.

#include "testing/MissingPart.h"
#include "testing/db/OwnDbServer.h"
#include "workers/smpp/tests/SmppWorkerFixture.h"
#include "platform/db/DbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

using QOVASMPP34ThreadMGR::CService;

namespace {

class SmppFaults : public SmppWorkerFixture
{
protected:
    void TearDown() override
    {
        worker.reset();
        if (server) {
            db.reset(); // dropped while its server still runs
            server.reset();
        }
        SmppWorkerFixture::TearDown();
    }

    // A fresh database on the test's own server, as TestDatabase makes them
    // on the shared one.
    std::unique_ptr<TestDatabase> databaseOn(const OwnDbServer &own)
    {
        const char *names[] = {"QOVA_DB_HOST", "QOVA_DB_PORT", "QOVA_DB_USER", "QOVA_DB_PASSWORD"};
        QHash<QByteArray, QByteArray> saved;
        for (const char *n : names) {
            saved.insert(n, qgetenv(n));
            qputenv(n, own.setting(QString::fromLatin1(n)).toUtf8());
        }
        auto made = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        for (const char *n : names)
            qputenv(n, saved.value(n));
        return made;
    }

    // Submits the peer accepted per text in its record of session sessionId.
    QStringList idsAnsweredOnSession(int sessionId)
    {
        QStringList ids;
        for (const QJsonObject &e : peer.events())
            if (e.value("event").toString() == "sent" && e.value("command").toString() == "submit_sm_resp"
                && e.value("session").toInt() == sessionId && e.value("command_status").toInt() == 0)
                ids << e.value("fields").toObject().value("message_id").toString();
        return ids;
    }

    int boundSession()
    {
        int id = 0;
        for (const QJsonObject &e : peer.events())
            if (e.value("event").toString() == "sent" && e.value("command").toString().startsWith("bind_"))
                id = e.value("session").toInt();
        return id;
    }

    std::unique_ptr<CService> worker;
    std::unique_ptr<OwnDbServer> server;
};

TEST_F(SmppFaults, SmscDropsMidBatchAndComesBack)
{
    for (int round = 0; round < soakRounds(); ++round) {
        SCOPED_TRACE(round);
        const int rowCount = 40;
        const int acc = addAccount({{"MAX_MESSAGES", 0}, {"NO_OF_TRY", 3}, {"RETRY_COUNT", 5}, {"RETRY_INTERVAL", 1}});
        QHash<int, QString> texts;
        for (int i = 0; i < rowCount; ++i) {
            const QString text = QStringLiteral("drop %1 row %2").arg(round).arg(i);
            texts.insert(queue(acc, {{"MESSAGE_TEXT", text}, {"ACKREQD", 1}}), text);
        }
        // two drops: each time 10 answered, the rest left unanswered, then closed
        ASSERT_TRUE(peer.set({{"answer_then_close", 10}, {"answer_then_close_times", 2}, {"close_delay_ms", 30}}));
        worker = start(acc);
        const int firstSession = boundSession();
        auto allSent = [&] {
            return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 3"),
                         {acc})
                == rowCount;
        };
        ASSERT_TRUE(waitUntil(allSent, 20000));
        EXPECT_EQ(worker->DisconnectCount(), 2);
        EXPECT_TRUE(worker->sessionIsUp());
        EXPECT_EQ(accountState(acc), 1);

        // at the peer every row accepted exactly once, within the tries
        const QHash<QString, int> accepted = acceptedByText();
        int retried = 0;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            EXPECT_EQ(accepted.value(it.value()), 1) << it.value().toStdString();
            const int t = tries(it.key());
            EXPECT_GE(t, 1);
            EXPECT_LE(t, 3);
            retried += t > 1 ? 1 : 0;
        }
        EXPECT_GE(retried, 20); // the unanswered ones of both drops went again
        // the responses sent before the first close were recorded
        const QStringList firstIds = idsAnsweredOnSession(firstSession);
        EXPECT_EQ(firstIds.size(), 10);
        for (const QString &id : firstIds)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE SMSC_ID = ? AND ACCOUNT_ID = ? "
                                           "AND MESSAGE_STATUS = 3 AND TRY_COUNT = 1"),
                            {id, acc}),
                      1)
                << id.toStdString();

        // receipts after the reconnects settle every row
        QSqlQuery ids = db->exec(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?"), {acc});
        while (ids.next())
            ASSERT_GT(peer.sendReceipt(ids.value(0).toString()), 0);
        ASSERT_TRUE(waitUntil([&] {
            return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 4"),
                         {acc})
                == rowCount;
        }));
        for (const char *kind : {"SUCCESS", "DELIVERED"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT MESSAGE_ID), COUNT(*) FROM SMS_USERMESSAGE WHERE "
                                           "ACCOUNT_ID = ? AND MESSAGE_TEXT LIKE ?"),
                            {acc, QStringLiteral("type:NOTIFY_%1%").arg(QLatin1String(kind))}),
                      rowCount);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE ACCOUNT_ID = ?"), {acc}), 2 * rowCount);
        worker->StopSMPP();
        worker.reset();
    }
}

TEST_F(SmppFaults, DatabaseRestartsUnderLoad)
{
    // The worker and the peer live on this thread: the script runs while
    // their events are handled.
    auto pump = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    server = std::make_unique<OwnDbServer>(pump);
    if (!server->start())
        QOVA_MISSING_PART("no MariaDB server of the test's own: " << server->errorString().toStdString());
    db = databaseOn(*server);
    ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    const int acc = addAccount({{"MAX_MESSAGES", 100}, {"NO_OF_TRY", 3}});
    ASSERT_TRUE(peer.set({{"redeliver", true}, {"redeliver_delay_ms", 150}}));
    worker = start(acc);
    ASSERT_TRUE(worker->sessionIsUp());

    const int perRound = 120;
    for (int round = 0; round < soakRounds(); ++round) {
        SCOPED_TRACE(round);
        QHash<int, QString> texts;
        for (int i = 0; i < perRound; ++i) {
            const QString text = QStringLiteral("restart %1 row %2").arg(round).arg(i);
            texts.insert(queue(acc, {{"MESSAGE_TEXT", text}}), text);
        }
        const QList<int> rows = texts.keys();
        auto sentCount = [&] {
            int n = 0;
            for (int row : rows)
                n += status(row) == 3 ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return sentCount() >= perRound / 5; }, 15000));

        // MO messages arrive every 100 ms while the server goes and comes back;
        // those refused come again from the peer
        QStringList moTexts;
        QElapsedTimer lastMo;
        lastMo.start();
        auto sendMo = [&] {
            const QString text = QStringLiteral("mo %1 %2").arg(round).arg(moTexts.size());
            moTexts << text;
            peer.command({{"cmd", "deliver_sm"},
                          {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                          {"short_message_hex", SmscPeer::hex(text.toLatin1())}});
            lastMo.restart();
        };
        server->setPump([&] {
            pump();
            if (lastMo.elapsed() >= 100 && moTexts.size() < 30)
                sendMo();
        });
        sendMo();
        ASSERT_TRUE(server->stop()) << server->errorString().toStdString();
        QElapsedTimer away;
        away.start();
        while (away.elapsed() < 1500) {
            pump();
            if (lastMo.elapsed() >= 100)
                sendMo();
            QThread::msleep(5);
        }
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        server->setPump(pump);
        // the test's own connection went with the server
        QSqlDatabase admin = db->database();
        admin.close();
        ASSERT_TRUE(admin.open());
        QSqlQuery(admin).exec(QStringLiteral("USE `%1`").arg(db->name()));

        // no operator action: every row sent once, every MO stored, STATE 1 again
        ASSERT_TRUE(waitUntil([&] { return sentCount() == perRound; }, 30000)) << sentCount();
        const QHash<QString, int> accepted = acceptedByText();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            EXPECT_EQ(accepted.value(it.value()), 1) << it.value().toStdString();
            EXPECT_EQ(tries(it.key()), 1) << it.value().toStdString();
        }
        auto storedOf = [&](const QString &text) {
            return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE MESSAGE_TEXT = ?"), {text});
        };
        ASSERT_TRUE(waitUntil([&] {
            for (const QString &t : std::as_const(moTexts))
                if (storedOf(t) == 0)
                    return false;
            return true;
        }, 15000));
        int twice = 0;
        for (const QString &t : std::as_const(moTexts)) {
            EXPECT_LE(storedOf(t), 2) << t.toStdString();
            twice += storedOf(t) - 1;
        }
        EXPECT_LE(twice, logLines(*worker, QStringLiteral("it may be stored twice")));
        EXPECT_TRUE(waitUntil([&] { return accountState(acc) == 1; }));
        EXPECT_TRUE(worker->sessionIsUp());
        EXPECT_EQ(logLines(*worker, QStringLiteral("Database connection restored.")), round + 1);
    }
    worker->StopSMPP();
    EXPECT_EQ(accountState(acc), 0);
}

TEST_F(SmppFaults, PoisonRowsAmongGoodOnes)
{
    for (int round = 0; round < soakRounds(); ++round) {
        SCOPED_TRACE(round);
        const int acc = addAccount({{"MAX_MESSAGES", 0}, {"NO_OF_TRY", 3}});
        const QString refusedNumber = QStringLiteral("49155599%1").arg(round, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(peer.set({{"submit_rules", QJsonArray{QJsonObject{{"status", 0x45}, {"destination", refusedNumber}}}}}));
        QList<int> good;
        for (int i = 0; i < 5; ++i)
            good << queue(acc, {{"MESSAGE_TEXT", QStringLiteral("poison %1 good %2").arg(round).arg(i)}});
        QHash<int, QString> nullRows; // TRY_COUNT is NOT NULL in the schema
        for (const char *column : {"MESSAGE_TEXT", "MESSAGE_TO", "USER_ID", "AGENT_ID", "ADDR_TON", "ADDR_NPI"})
            nullRows.insert(queue(acc, {{QString::fromLatin1(column), QVariant()}}), QString::fromLatin1(column));
        const int notNumeric = queue(acc, {{"MESSAGE_TO", "12.5"}});
        const int refused = queue(acc, {{"MESSAGE_TO", refusedNumber}});
        for (int i = 5; i < 10; ++i)
            good << queue(acc, {{"MESSAGE_TEXT", QStringLiteral("poison %1 good %2").arg(round).arg(i)}});

        worker = start(acc);
        ASSERT_TRUE(waitUntil([&] {
            for (int row : good)
                if (status(row) != 3)
                    return false;
            return tries(refused) == 3 && status(refused) == 2 && tries(notNumeric) == 3;
        }));
        pumpFor(400); // ten more polls: nothing of it comes back
        const QHash<QString, int> accepted = acceptedByText();
        for (int row : good) {
            EXPECT_EQ(accepted.value(QStringLiteral("poison %1 good %2").arg(round).arg(good.indexOf(row))), 1) << row;
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ?"), {row}), 1);
        }
        auto failures = [&](int row) {
            return count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT "
                                        "LIKE 'type:NOTIFY_FAILURE%'"),
                         {row});
        };
        for (auto it = nullRows.cbegin(); it != nullRows.cend(); ++it) {
            SCOPED_TRACE(it.value().toStdString());
            EXPECT_EQ(status(it.key()), 2);
            EXPECT_EQ(tries(it.key()), 3);
            EXPECT_EQ(logLines(*worker, QStringLiteral("MESSAGE_ID : %1 column %2 is Null.").arg(it.key()).arg(it.value())), 1);
            EXPECT_EQ(failures(it.key()), it.value() == QLatin1String("USER_ID") ? 0 : 1);
        }
        EXPECT_EQ(status(notNumeric), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {notNumeric}), 11);
        EXPECT_EQ(failures(notNumeric), 1);
        EXPECT_EQ(logLines(*worker, QStringLiteral("Mobile number not numeric. MESSAGE_ID : %1").arg(notNumeric)), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT ERROR_CODE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {refused}), 0x45);
        EXPECT_EQ(failures(refused), 1);
        EXPECT_EQ(peer.command({{"cmd", "counts"}}).value("by_destination").toObject().value(refusedNumber).toInt(), 3);
        // the worker stays bound
        EXPECT_TRUE(worker->sessionIsUp());
        EXPECT_EQ(accountState(acc), 1);
        worker->StopSMPP();
        worker.reset();
    }
}

// The worker's database connection is killed while a group of state writes
// is being written: nothing of that group stays, every row is at its last
// committed state or due again within its tries, and once the database is
// back the held group is written and every row is sent exactly once.
TEST_F(SmppFaults, ConnectionKilledInsideAGroupOfStateWrites)
{
    for (int round = 0; round < soakRounds(); ++round) {
        SCOPED_TRACE(round);
        const int acc = addAccount({{"MAX_MESSAGES", 0}, {"NO_OF_TRY", 3}});
        QList<int> rows;
        for (int i = 0; i < 400; ++i)
            rows << queue(acc, {{"MESSAGE_TEXT", QStringLiteral("group %1 row %2").arg(round).arg(i)}});
        auto text = [&](int row) { return QStringLiteral("group %1 row %2").arg(round).arg(rows.indexOf(row)); };
        // Through a connection of the calling thread: the hook below runs on
        // the worker database's own thread.
        auto committedStates = [&] {
            QHash<int, std::pair<int, int>> states;
            DbConnection reader;
            EXPECT_TRUE(reader.open(db->adminConnectionString())) << reader.lastError().toStdString();
            const auto q = reader.query(QStringLiteral("SELECT ID, MESSAGE_STATUS, TRY_COUNT FROM SMS_MESSAGE_POOL "
                                                       "WHERE ACCOUNT_ID = ?"),
                                        {acc});
            EXPECT_TRUE(q.has_value()) << reader.lastError().toStdString();
            for (DbResultSet r = q.value_or(DbResultSet()); !r.isEof(); r.moveNext())
                states.insert(r.value(0).toInt(), {r.value(1).toInt(), r.value(2).toInt()});
            return states;
        };
        // The worker's account is locked before its connection goes: its own
        // reopens fail until the test lets the database back. Neither statement
        // takes a bound value; the account is the test database's own.
        auto kill = [&](qint64 id) {
            DbConnection admin;
            EXPECT_TRUE(admin.open(db->adminConnectionString())) << admin.lastError().toStdString();
            EXPECT_TRUE(admin.execute(QStringLiteral("ALTER USER '%1'@'%' ACCOUNT LOCK").arg(db->user())));
            EXPECT_TRUE(admin.execute(QStringLiteral("KILL CONNECTION %1").arg(id)));
        };

        worker = start(acc);
        WorkerDatabase &wdb = worker->database();
        qint64 connectionId = -1;
        {
            const auto id = wdb.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
            ASSERT_TRUE(id && !id->isEmpty());
            connectionId = id->value(0).toLongLong();
        }
        std::atomic<int> groups = 0;
        std::atomic<bool> killed = false;
        QHash<int, std::pair<int, int>> before; // what was committed when the connection went
        wdb.setGroupWriteHook([&](qsizetype written) {
            if (written == 1)
                ++groups;
            if (killed || groups < 2 || written != 10)
                return;
            before = committedStates();
            kill(connectionId);
            killed = true;
        });
        ASSERT_TRUE(waitUntil([&] { return killed && wdb.inOutage(); }));
        wdb.setGroupWriteHook({});

        const QHash<int, std::pair<int, int>> after = committedStates();
        EXPECT_EQ(after, before); // nothing of the group that was being written
        const QHash<QString, int> acceptedSoFar = acceptedByText();
        int sent = 0;
        for (int row : rows) {
            const auto [state, tried] = after.value(row);
            SCOPED_TRACE(row);
            if (state == 3) {
                ++sent;
                EXPECT_EQ(acceptedSoFar.value(text(row)), 1); // a state that was reached
            } else {
                EXPECT_TRUE(state == 0 || state == 1) << state;
                EXPECT_LT(tried, 3); // due again within its tries
            }
        }
        EXPECT_GT(sent, 0); // earlier groups stayed
        EXPECT_FALSE(wdb.heldWrites().isEmpty());

        // Back: the held states are written; nothing is sent twice.
        db->exec(QStringLiteral("ALTER USER '%1'@'%' ACCOUNT UNLOCK").arg(db->user()));
        wdb.tryReopen();
        ASSERT_FALSE(wdb.inOutage());
        ASSERT_TRUE(waitUntil([&] {
            for (int row : rows)
                if (status(row) != 3)
                    return false;
            return true;
        }, 20000));
        worker->StopSMPP();
        const QHash<QString, int> accepted = acceptedByText();
        for (int row : rows) {
            EXPECT_EQ(accepted.value(text(row)), 1) << row;
            EXPECT_EQ(tries(row), 1) << row;
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE ACCOUNT_ID = ?"), {acc}), rows.size());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT MESSAGE_ID) FROM SMS_USERMESSAGE WHERE ACCOUNT_ID = ?"), {acc}),
                  rows.size());
        worker.reset();
    }
}

} // namespace
