#include "RuntimeFixture.h"

#include "server/console/clsData.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/ComponentStartSequence.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/Service.h"
#include "testing/db/TestDatabase.h"

#include <QSqlQuery>

// The running components, requests, start sequence and shut-down over the
// stand-in components and a database of the test's own.
class ComponentsTest : public RuntimeFixture
{
protected:
    void useDatabase(const TestDatabase &db)
    {
        RuntimeState &s = RuntimeState::instance();
        s.ServerDBString = db.connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        s.SysUserID = 1;
        s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
    }

    static qint32 addAccount(const TestDatabase &db, const QString &name, const QString &type, const QString &mode,
                             int deleted = 0, int state = 0)
    {
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, DELETED, STATE, BIND_MODE) "
                               "VALUES (?, ?, ?, ?, ?, 'Transmitter')"),
                {name, type, mode, deleted, state});
        return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    }

    static qint32 addJob(const TestDatabase &db, const QString &name, qint32 account, const QVariant &autostart)
    {
        db.exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES (?, 2, ?, ?, '')"),
                {name, autostart, account});
        return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_JOBS")).toInt();
    }

    static QStringList journal() { return StandInJournal::instance().entries(); }

    void runSequence(QStringList *progress = nullptr)
    {
        ComponentStartSequence::Hooks hooks;
        hooks.showProgress = [progress](const QString &t) {
            if (progress)
                *progress << t;
        };
        hooks.loadTray = [this] { ++m_trays; };
        hooks.loadConsole = [this] { ++m_consoles; };
        ComponentStartSequence(hooks).run();
    }

    RunningComponents &running() { return RunningComponents::instance(); }

    int m_trays = 0;
    int m_consoles = 0;
};

TEST_F(ComponentsTest, LookupsAndCounters)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    const qint32 a = addAccount(db, QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("A"), 0, 1);
    const qint32 j = addJob(db, QStringLiteral("J"), a, 1);

    EXPECT_TRUE(running().IsObjectRunning(QStringLiteral("AC") + QString::number(a)));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QString::number(a));
    EXPECT_FALSE(running().IsObjectRunning(QStringLiteral("JB") + QString::number(j)));
    EXPECT_FALSE(running().IsObjectRunning(QStringLiteral("AC99999")));
    // No id, or an id that is no number: false without a query, even with
    // the server unreachable.
    RuntimeState::instance().ServerDBString = QStringLiteral("Driver={MySQL};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p;OPTION=3");
    EXPECT_FALSE(running().IsObjectRunning(QStringLiteral("AC")));
    EXPECT_FALSE(running().IsObjectRunning(QStringLiteral("AC12x")));
    EXPECT_FALSE(running().IsObjectRunning(QStringLiteral("AC1' OR '1'='1")));
    EXPECT_THROW(running().IsObjectRunning(QStringLiteral("AC1")), ErrorException);
    useDatabase(db);

    EXPECT_EQ(running().GetActiveAgentList(QStringLiteral("5")), QString());
    db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME) VALUES (3, 'a'), (5, 'deleted'), (6, 'disabled'), (7, 'b')"));
    db.exec(QStringLiteral("UPDATE SMS_SERVICE SET DELETED = 1 WHERE ID = 5"));
    db.exec(QStringLiteral("UPDATE SMS_SERVICE SET DISABLED = 1 WHERE ID = 6"));
    EXPECT_EQ(running().GetActiveAgentList(QStringLiteral("5")), QStringLiteral("3,7"));

    const struct {
        int status, count;
    } pool[] = {{3, 5}, {4, 2}, {2, 4}, {0, 1}, {1, 6}, {9, 3}};
    for (const auto &p : pool) {
        for (int i = 0; i < p.count; ++i)
            db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, MESSAGE_STATUS) VALUES (8, ?, ?)"),
                    {a, p.status});
    }
    db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (USER_ID, ACCOUNT_ID, MESSAGE_STATUS) VALUES (8, ?, 0), (8, ?, 0), (8, ?, 1)"),
            {a, a, a});
    Service::CountMessagesByStatus(QStringLiteral("A"), a);
    const RuntimeState &s = RuntimeState::instance();
    EXPECT_EQ(s.SentCount, 7);
    EXPECT_EQ(s.FailedCount, 4);
    EXPECT_EQ(s.UnsentCount, 1);
    EXPECT_EQ(s.PendingCount, 6);
    EXPECT_EQ(s.ReceivedCount, 2);
    Service::CountMessagesByStatus(QStringLiteral("U"), 77);
    EXPECT_EQ(s.SentCount + s.FailedCount + s.UnsentCount + s.PendingCount + s.ReceivedCount, 0);
}

TEST_F(ComponentsTest, RequestsTable)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    const qint32 smpp = addAccount(db, QStringLiteral("S1"), QStringLiteral("S"), QStringLiteral("M"));
    const qint32 gsm = addAccount(db, QStringLiteral("G1"), QStringLiteral("P"), QStringLiteral("M"));
    const qint32 http = addAccount(db, QStringLiteral("H1"), QStringLiteral("H"), QStringLiteral("A"));
    const qint32 job = addJob(db, QStringLiteral("J1"), smpp, 0);
    const QString sId = QString::number(smpp), gId = QString::number(gsm), jId = QString::number(job);
    RuntimeState &s = RuntimeState::instance();

    struct Step {
        const char *action, *kind;
        QString id;
        int expect;          // RequestResult afterwards
        QStringList smppKeys; // RunningSMPP afterwards
        bool block = false;  // an error block and a box
    };
    auto &journalRef = StandInJournal::instance();
    const QString sKey = QStringLiteral("SMPP") + sId;

    // StartSMPP 0: nothing kept.
    journalRef.startResults[smpp] = 0;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("account"), sId);
    EXPECT_EQ(s.RequestResult.toInt(), 0);
    EXPECT_TRUE(running().RunningSMPP.isEmpty());

    // Started twice: the second replaces the first.
    journalRef.startResults[smpp] = 1;
    const Step steps[] = {
        {"start", "account", sId, 1, {sKey}},
        {"start", "ACCOUNT ", sId, 1, {sKey}},
        {"start", "account", QString::number(http), 0, {sKey}},
        {"start", "account", QStringLiteral("424242"), 0, {sKey}, true},
        {"stop", "account", QStringLiteral("abc"), 0, {sKey}, true},
        {"pause", "account", sId, 0, {sKey}},
        {"stop", "account", sId, 1, {}},
        {"stop", "account", sId, 0, {}, true}, // not running any more
    };
    for (const Step &st : steps) {
        m_sink->clear();
        s.RequestResult = 7;
        running().RunRequest(QString::fromLatin1(st.action), QString::fromLatin1(st.kind), st.id);
        EXPECT_EQ(s.RequestResult.toInt(), st.expect) << st.action << " " << st.id.toStdString();
        EXPECT_EQ(running().RunningSMPP.keys(), st.smppKeys) << st.action << " " << st.id.toStdString();
        EXPECT_EQ(m_sink->callCount(), st.block ? 1 : 0) << st.action << " " << st.id.toStdString();
        if (st.block) {
            EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("An error occured while starting the account."));
        }
    }
    EXPECT_EQ(journal().filter(QStringLiteral("StartSMPP")).size(), 3);
    EXPECT_TRUE(journal().filter(QStringLiteral("StartSMPP")).first().endsWith(QStringLiteral("MYSQL cid")));

    // An errored GSM worker is stopped before it is dropped, and counts.
    running().RunRequest(QStringLiteral("start"), QStringLiteral("account"), gId);
    ASSERT_EQ(running().RunningPhones.size(), 1);
    journalRef.accountErrors[gsm] = true;
    running().RunRequest(QStringLiteral("stop"), QStringLiteral("account"), gId);
    EXPECT_EQ(s.RequestResult.toInt(), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("StopPhone ") + gId));
    EXPECT_TRUE(running().RunningPhones.isEmpty());

    // Jobs: a failing start removes the older entry; a stop of a job not
    // running gives 0.
    running().RunRequest(QStringLiteral("start"), QStringLiteral("job"), jId);
    EXPECT_EQ(s.RequestResult.toInt(), 1);
    EXPECT_TRUE(running().IsJobRunning(jId));
    journalRef.startResults[-job] = 2;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("job"), jId);
    EXPECT_EQ(s.RequestResult.toInt(), 0);
    EXPECT_FALSE(running().IsJobRunning(jId));
    s.RequestResult = 9;
    running().RunRequest(QStringLiteral("stop"), QStringLiteral("job"), jId);
    EXPECT_EQ(s.RequestResult.toInt(), 0);
    journalRef.startResults[-job] = 1;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("job"), jId);
    running().RunRequest(QStringLiteral("stop"), QStringLiteral("job"), jId);
    EXPECT_EQ(s.RequestResult.toInt(), 1);
    EXPECT_FALSE(running().IsJobRunning(jId));
    // A job whose start throws: box and block, result 0.
    m_sink->clear();
    journalRef.throwOnJobStart = true;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("job"), jId);
    EXPECT_EQ(s.RequestResult.toInt(), 0);
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("An error occured while starting the Job.")});
    EXPECT_TRUE(inOrder({QStringLiteral(" ") + QString(50, u'*'), QStringLiteral(" ERROR"), QStringLiteral(" ") + QString(50, u'*'),
                         QStringLiteral(" An error occured while starting the Job.")}));

    // The processor: Status -1 after a start gives 0; a stop gives 1.
    journalRef.processorStatusAfterStart = -1;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("messageprocessor"), QString());
    EXPECT_EQ(s.RequestResult.toInt(), 0);
    running().RunRequest(QStringLiteral("stop"), QStringLiteral("messageprocessor"), QString());
    EXPECT_EQ(s.RequestResult.toInt(), 1);
    journalRef.processorStatusAfterStart = 1;
    running().RunRequest(QStringLiteral("start"), QStringLiteral("messageprocessor"), QString());
    EXPECT_EQ(s.RequestResult.toInt(), 1);

    // RemoveRunningObject of other kinds or missing keys changes nothing.
    running().RunRequest(QStringLiteral("start"), QStringLiteral("account"), sId);
    running().RemoveRunningObject(QStringLiteral("HTTP"), sKey);
    running().RemoveRunningObject(QStringLiteral("JOB"), QStringLiteral("JOB777"));
    EXPECT_EQ(running().RunningSMPP.keys(), QStringList{sKey});

    // PurgeFailedConnections stops and drops the errored ones only.
    running().RunRequest(QStringLiteral("start"), QStringLiteral("account"), gId);
    journalRef.accountErrors[gsm] = true;
    journalRef.accountErrors[smpp] = false;
    running().PurgeFailedConnections();
    EXPECT_EQ(running().RunningSMPP.keys(), QStringList{sKey});
    EXPECT_TRUE(running().RunningPhones.isEmpty());
    EXPECT_EQ(journal().filter(QStringLiteral("StopPhone ")).size(), 2);
}

TEST_F(ComponentsTest, StartSequenceStartsWhatIsAutomatic)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    const qint32 s1 = addAccount(db, QStringLiteral("SMPP one"), QStringLiteral("S"), QStringLiteral("A"), 0, 1);
    const qint32 closed = addAccount(db, QStringLiteral("SMPP closed"), QStringLiteral("S"), QStringLiteral("A"));
    addAccount(db, QStringLiteral("HTTP auto"), QStringLiteral("H"), QStringLiteral("A"));
    addAccount(db, QStringLiteral("GSM manual"), QStringLiteral("P"), QStringLiteral("M"), 0, 2);
    addAccount(db, QStringLiteral("SMPP lower"), QStringLiteral("S"), QStringLiteral("a"));
    addAccount(db, QStringLiteral("SMPP deleted"), QStringLiteral("S"), QStringLiteral("A"), 1, 1);
    const qint32 job = addJob(db, QStringLiteral("Text job"), s1, 1);
    addJob(db, QStringLiteral("Manual job"), s1, 0);
    addJob(db, QStringLiteral("Null job"), s1, QVariant(QMetaType::fromType<int>()));
    db.exec(QStringLiteral("UPDATE SMS_JOBS SET STATE = 1"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));
    db.exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN) VALUES (NULL)"));
    StandInJournal::instance().startResults[closed] = 0;
    RuntimeState::instance().ShutdownScheduleText = QStringLiteral("stale");

    QStringList progress;
    runSequence(&progress);

    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(running().RunningSMPP.keys(), QStringList{QStringLiteral("SMPP") + QString::number(s1)});
    EXPECT_TRUE(running().RunningPhones.isEmpty());
    EXPECT_EQ(running().RunningJobs.keys(), QStringList{QStringLiteral("JOB") + QString::number(job)});
    EXPECT_EQ(journal().filter(QStringLiteral("StartSMPP")).size(), 2);
    EXPECT_TRUE(journal().filter(QStringLiteral("StartPhone")).isEmpty());
    ASSERT_TRUE(running().MessageProcessor());
    EXPECT_EQ(RunningComponents::status(*running().MessageProcessor()), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("StartManager 1 cid MYSQL log")));
    EXPECT_EQ(RuntimeState::instance().ShutdownScheduleText, QString());
    EXPECT_EQ(m_trays, 1);
    EXPECT_EQ(m_consoles, 1);
    // Only STATE 1 is reset; deleted rows too.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(STATE ORDER BY ID) FROM SMS_ACCOUNT")).toString(),
              QStringLiteral("0,0,0,2,0,0"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUM(STATE) FROM SMS_JOBS")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_ABFOLDERS")).toInt(), 1);
    ASSERT_EQ(db.notificationCalls().size(), 1);
    EXPECT_EQ(db.notificationCalls().first().procedure, QStringLiteral("START_OCCURENCE_JOB"));

    EXPECT_TRUE(inOrder({QStringLiteral(" Checking Connections..."), QStringLiteral(" Checking Jobs..."),
                         QStringLiteral(" Loading autostart Connections..."), QStringLiteral(" Connection SMPP one started."),
                         QStringLiteral(" Connection SMPP closed failed to start."),
                         QStringLiteral(" Loading autostart Jobs..."), QStringLiteral(" Job Text job started."),
                         QStringLiteral(" Starting database job for processing occurence events..."),
                         QStringLiteral(" Database job started"), QStringLiteral(" Loading scheduler data..."),
                         QStringLiteral(" Scheduler data loaded"), QStringLiteral(" Loading Message Processor Engine."),
                         QStringLiteral(" Message Processor Engine running."), QStringLiteral(" Loading console..."),
                         QStringLiteral(" ORVANTE XUB Enterprise Server started.")}));
    for (const char *absent : {"HTTP auto", "GSM manual", "SMPP lower", "SMPP deleted", "Manual job", "Null job", "ERROR"})
        EXPECT_FALSE(logText().contains(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(progress.contains(QStringLiteral("Message Processor Engine running")));
    EXPECT_EQ(progress.last(), QStringLiteral("Starting Notification Server..."));
}

TEST_F(ComponentsTest, FailingStepsAreLoggedAndTheRestRuns)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    addAccount(db, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("A"));
    db.exec(QStringLiteral("DROP TABLE KVS$CONTACTS_CATEGORY"));
    db.exec(QStringLiteral("REVOKE EXECUTE ON DB_PKG_NOTIFICATION.* FROM '") + db.user() + QStringLiteral("'@'%'"));
    m_sink->enqueueResult(MessageSink::No); // no default job

    runSequence();

    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_TRUE(m_sink->lastCall().text.startsWith(QStringLiteral("No Jobs are defined!\r\n\r\n")));
    EXPECT_EQ(m_sink->lastCall().style, 36);
    EXPECT_TRUE(inOrder({QStringLiteral(" Starting database job for processing occurence events..."),
                         QStringLiteral(" ") + QString(50, u'*'), QStringLiteral(" Error occured while starting server"),
                         QStringLiteral(" Database job started"), QStringLiteral("Creating default Shared Folders..."),
                         QStringLiteral(" Error ocurred while creating default folders for ORVANTE."),
                         QStringLiteral(" Loading scheduler data..."), QStringLiteral(" Message Processor Engine running."),
                         QStringLiteral(" ORVANTE XUB Enterprise Server started.")}));
    EXPECT_FALSE(logText().contains(QStringLiteral("Default folders created successfully")));
    EXPECT_EQ(running().RunningSMPP.size(), 1);
}

TEST_F(ComponentsTest, EmptyDatabaseYesTwiceThenTheNextStart)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    db.exec(QStringLiteral("INSERT INTO KVS$CONTACTS_CATEGORY (CATEGORY) VALUES ('O''Brien')"));
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes});

    runSequence();

    ASSERT_EQ(m_sink->callCount(), 2);
    EXPECT_TRUE(m_sink->calls().at(0).text.startsWith(QStringLiteral("No Connections are defined!\r\n\r\n")));
    EXPECT_TRUE(running().RunningSMPP.isEmpty());
    EXPECT_TRUE(running().RunningJobs.isEmpty());
    QSqlQuery accounts = db.exec(QStringLiteral("SELECT ID, NAME, TYPE, STARTMODE, PORTNAME, SMSC_IP, SMSC_PORT, "
                                                "DEST_ADDR_TON, DEST_ADDR_NPI FROM SMS_ACCOUNT ORDER BY ID"));
    ASSERT_TRUE(accounts.next());
    EXPECT_EQ(accounts.value(1).toString(), QStringLiteral("GSM Device"));
    EXPECT_EQ(accounts.value(3).toString(), QStringLiteral("M"));
    EXPECT_EQ(accounts.value(4).toString(), QStringLiteral("COM8"));
    ASSERT_TRUE(accounts.next());
    const qint32 smpp = accounts.value(0).toInt();
    EXPECT_EQ(accounts.value(1).toString(), QStringLiteral("TKV SMPP Gateway"));
    EXPECT_EQ(accounts.value(3).toString(), QStringLiteral("A"));
    EXPECT_EQ(accounts.value(5).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(accounts.value(6).toInt(), 5555);
    EXPECT_EQ(accounts.value(7).toInt(), 1);
    EXPECT_EQ(accounts.value(8).toInt(), 1);
    EXPECT_FALSE(accounts.next());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERACCOUNT WHERE USER_ID = 1")).toInt(), 2);

    QSqlQuery job = db.exec(QStringLiteral("SELECT NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS FROM SMS_JOBS"));
    ASSERT_TRUE(job.next());
    EXPECT_EQ(job.value(0).toString(), QStringLiteral("ORVANTE Event Data Fetching"));
    EXPECT_EQ(job.value(3).toInt(), smpp);
    const QString settings = job.value(4).toString();
    EXPECT_EQ(settings.count(QStringLiteral("\r\n")), 17);
    EXPECT_TRUE(settings.startsWith(QStringLiteral("[DB]\r\ndbtype=MYSQL\r\nconnectionstring=") + db.connectionString()
                                    + QStringLiteral("\r\n[SOURCEDETAILS]\r\n")));
    EXPECT_TRUE(settings.endsWith(QStringLiteral("[POLLFREQUENCY]\r\nevery=10\r\n")));
    EXPECT_FALSE(job.next());

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NAME FROM SMS_ABFOLDERS WHERE REMOTE_CONTACTS_CATEGORY = 'O''Brien'"))
                  .toString(),
              QStringLiteral("ORVANTE_O'Brien"));
    EXPECT_TRUE(inOrder({QStringLiteral("Creating default Connections..."),
                         QStringLiteral("Default connections created successfully"),
                         QStringLiteral("First SMPP transmitter connection detected...ID = ") + QString::number(smpp),
                         QStringLiteral("Default job created successfully"),
                         QStringLiteral("\tCreating Shared Folder for...O'Brien"),
                         QStringLiteral("Default folders created successfully")}));
    EXPECT_FALSE(logText().contains(db.password()));

    // The next start: the SMPP connection and the job, not the GSM one.
    m_sink->clear();
    RuntimeComponentsReset();
    runSequence();
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(running().RunningSMPP.keys(), QStringList{QStringLiteral("SMPP") + QString::number(smpp)});
    EXPECT_TRUE(running().RunningPhones.isEmpty());
    EXPECT_EQ(running().RunningJobs.size(), 1);
}

TEST_F(ComponentsTest, ShutdownStopsInOrderAndJoinsEveryHost)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    const qint32 a = addAccount(db, QStringLiteral("first"), QStringLiteral("S"), QStringLiteral("A"));
    const qint32 b = addAccount(db, QStringLiteral("second"), QStringLiteral("S"), QStringLiteral("A"));
    const qint32 job = addJob(db, QStringLiteral("J"), a, 1);
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));
    runSequence();
    ASSERT_EQ(running().RunningSMPP.size(), 2);
    StandInJournal::instance().accountErrors[a] = true; // stopped all the same

    int unloads = 0;
    running().hooks().unloadConsole = [&] { ++unloads; };
    const int before = int(journal().size());
    running().ShutdownServer();
    running().ShutdownServer(); // ignored

    EXPECT_EQ(m_exits, 1);
    EXPECT_EQ(unloads, 1);
    const QStringList calls = journal().mid(before);
    EXPECT_EQ(calls, QStringList({QStringLiteral("StopSMPP %1").arg(b), QStringLiteral("StopSMPP %1").arg(a),
                                  QStringLiteral("StopJob %1").arg(job), QStringLiteral("StopManager")}));
    {
        QMutexLocker lock(&StandInJournal::instance().mutex);
        EXPECT_EQ(StandInJournal::instance().liveObjects, 0);
    }
    for (QThread *t : StandInJournal::instance().threads())
        EXPECT_NE(t, QThread::currentThread());
    EXPECT_TRUE(running().RunningSMPP.isEmpty());
    EXPECT_TRUE(running().RunningJobs.isEmpty());
    const auto notifications = db.notificationCalls();
    ASSERT_EQ(notifications.size(), 2);
    EXPECT_EQ(notifications.last().procedure, QStringLiteral("STOP_OCCURENCE_JOB"));
    EXPECT_TRUE(inOrder({QStringLiteral(" Shutting down active SMPP connections..."),
                         QStringLiteral(" Shutting down SMPP service..."), QStringLiteral(" SMPP service shut down."),
                         QStringLiteral(" Destroying SMPP object..."), QStringLiteral(" SMPP object destroyed"),
                         QStringLiteral(" Shutting down GSM service..."), QStringLiteral(" GSM service shut down."),
                         QStringLiteral(" Destroying GSM object..."), QStringLiteral(" GSM object destroyed"),
                         QStringLiteral(" Shutting down active Jobs..."), QStringLiteral(" Destroying Job object..."),
                         QStringLiteral(" Job object destroyed"),
                         QStringLiteral(" Shutting down database job for processing occurence events..."),
                         QStringLiteral(" Database job shut down"), QStringLiteral(" Unloading warning windows..."),
                         QStringLiteral(" Warning windows unloaded"), QStringLiteral(" Unloading Console..."),
                         QStringLiteral(" Console unloaded"), QStringLiteral(" Unloading System Tray..."),
                         QStringLiteral(" System Tray unloaded")}));
    EXPECT_FALSE(logText().contains(QStringLiteral("Shutting down active GSM")));
}

TEST_F(ComponentsTest, ShutdownGoesOnWhenTheOccurrenceCallFails)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    db.exec(QStringLiteral("REVOKE EXECUTE ON DB_PKG_NOTIFICATION.* FROM '") + db.user() + QStringLiteral("'@'%'"));
    running().ShutdownServer();
    EXPECT_EQ(m_exits, 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("StopManager")));
    EXPECT_TRUE(inOrder({QStringLiteral(" Shutting down database job for processing occurence events..."),
                         QStringLiteral(" ") + QString(50, u'*'), QStringLiteral(" Error occured while shutting down the server. Sub: ShutdownServer"),
                         QStringLiteral(" System Tray unloaded")}));
    EXPECT_FALSE(logText().contains(QStringLiteral(" Database job shut down")));
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(ComponentsTest, UnavailableComponentsAreLoggedAndSkipped)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    unregisterStandIns();
    addAccount(db, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("A"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));
    m_sink->enqueueResult(MessageSink::No);
    runSequence();
    EXPECT_TRUE(inOrder({QStringLiteral(" Component QOVASMPP34ThreadMGR.CService is not available."),
                         QStringLiteral(" Connection S failed to start."),
                         QStringLiteral(" Component QOVAMessageProcessor.CManager is not available."),
                         QStringLiteral(" ORVANTE XUB Enterprise Server started.")}));
    running().ShutdownServer();
    EXPECT_EQ(m_exits, 1);
}

TEST_F(ComponentsTest, PromptRestartProcessorAsksOnlyWhileItRunsThenRestartsOrWarns)
{
    RuntimeState &s = RuntimeState::instance();
    s.ServerDBString = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=qova");
    s.ServerDBType = QStringLiteral("MYSQL");
    s.SysUserID = 40000;
    const QString question =
        QStringLiteral("The Incoming Message Processor is currently in a running state. Please note that the changes "
                       "will not take effect until the Incoming Message Processor is restarted.\r"
                       "Do you want to restart it now?");
    const QString stopFailed =
        QStringLiteral("The Incoming Message Processor could not be stopped. Please see the log for details.");
    const QString startFailed = QStringLiteral("The Incoming Message Processor was successfully stopped but could "
                                               "not be started again. Please see the log for details.");
    struct Case {
        const char *name;
        int statusBefore;     // 1 running, 0 never started, -1 its start failed
        int answer;
        int statusAfterStop;
        int statusAfterStart;
        QStringList calls;    // processor calls after the first start
        QStringList boxes;
        int status;           // Status afterwards
    };
    const QString restart = QStringLiteral("StartManager 40000 cid MYSQL log");
    const Case cases[] = {
        {"declined", 1, MessageSink::No, 0, 1, {}, {question}, 1},
        {"restarted", 1, MessageSink::Yes, 0, 1, {QStringLiteral("StopManager"), restart}, {question}, 1},
        {"stop fails", 1, MessageSink::Yes, 1, 1, {QStringLiteral("StopManager")}, {question, stopFailed}, 1},
        {"start fails", 1, MessageSink::Yes, 0, -1, {QStringLiteral("StopManager"), restart}, {question, startFailed}, -1},
        // Not running: nothing is asked, and a Yes queued for a question
        // never starts it.
        {"never started", 0, MessageSink::Yes, 0, 1, {}, {}, 0},
        {"failed to start", -1, MessageSink::Yes, 0, 1, {}, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInJournal &journalRef = StandInJournal::instance();
        journalRef.clear();
        running().NewMessageProcessor();
        ASSERT_TRUE(running().MessageProcessor());
        if (c.statusBefore != 0) {
            {
                QMutexLocker lock(&journalRef.mutex);
                journalRef.processorStatusAfterStart = c.statusBefore;
            }
            RunningComponents::startManager(*running().MessageProcessor());
        }
        ASSERT_EQ(RunningComponents::status(*running().MessageProcessor()), c.statusBefore);
        const int before = int(journal().size());
        {
            QMutexLocker lock(&journalRef.mutex);
            journalRef.processorStatusAfterStop = c.statusAfterStop;
            journalRef.processorStatusAfterStart = c.statusAfterStart;
        }
        m_sink->clear();
        m_sink->enqueueResult(c.answer);

        running().PromptRestartProcessor();

        EXPECT_EQ(journal().mid(before), c.calls);
        EXPECT_EQ(m_sink->texts(), c.boxes);
        const QList<TestMessageSink::Call> boxes = m_sink->calls();
        if (!boxes.isEmpty())
            EXPECT_EQ(boxes.at(0).style, int(MessageSink::YesNo)); // no icon
        if (boxes.size() > 1)
            EXPECT_EQ(boxes.at(1).style, int(MessageSink::Exclamation));
        EXPECT_EQ(RunningComponents::status(*running().MessageProcessor()), c.status);
    }
}
