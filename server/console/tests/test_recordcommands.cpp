// The console's record commands against the real test database: deletions
// with their refusals, questions and one transaction, the editors opened by
// form name, the rules component by ProgID and a plug-in's property page.
#include "CommandsFixture.h"
#include "FormDoubles.h"

#include "platform/com/ComRegistry.h"
#include "server/console/RecordCommands.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/tests/StandInComponents.h"

#include <QApplication>
#include <QPointer>

namespace {

constexpr int YesNoQuestion = MessageSink::YesNo | MessageSink::Question;

class RecordCommandsTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RecordingForm::registerAll(forms);
    }
    void TearDown() override
    {
        RecordingForm::unregisterAll();
        CommandsFixture::TearDown();
    }

    // The record's list item and tree node, both keyed by the node key.
    void show(const QString &key)
    {
        console.addListItem(key, key);
        console.addNode(key, key);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }

    QStringList forms;
    RecordCommands commands{console};
};

TEST_F(RecordCommandsTest, UsersThatMayNotGoAreRefusedBeforeAnyChange)
{
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, LOGGEDIN) VALUES (1, 'SYSTEM', 0), (2, 'admin', 0), "
                             "(3, 'elsewhere', 1), (4, 'clerk', 0)"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (4, 1)"));
    const QString loggedIn = QStringLiteral("The user you are trying to delete is currently logged in.");

    struct Case {
        const char *id;
        QString warning;
    };
    for (const Case &c : {Case{"1", QStringLiteral("Cannot delete the SYSTEM user.")}, Case{"2", loggedIn},
                          Case{"3", loggedIn}}) {
        m_sink->clear();
        EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QString::fromLatin1(c.id)), 0) << c.id;
        ASSERT_EQ(m_sink->callCount(), 1) << c.id; // no question asked
        EXPECT_EQ(m_sink->lastCall().text, c.warning);
        EXPECT_EQ(m_sink->lastCall().style, MessageSink::Exclamation);
    }
    EXPECT_EQ(count(QStringLiteral("SMS_USERS"), QStringLiteral("DELETED = 1")), 0);

    // The SYSTEM user and the console's own are refused without the database.
    const QString reachable = state().ServerDBString;
    state().ServerDBString = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x");
    m_sink->clear();
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QStringLiteral("1")), 0);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QStringLiteral("2")), 0);
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Cannot delete the SYSTEM user."), loggedIn}));
    EXPECT_TRUE(logLines().isEmpty());
    state().ServerDBString = reachable;

    // No keeps the user; Yes marks it deleted, its connection rights stay.
    show(QStringLiteral("US4"));
    ServerLookups::SplitNodeKey(QStringLiteral("US4"));
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::No);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QStringLiteral("4")), 0);
    m_sink->enqueueResult(MessageSink::Yes);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QStringLiteral("4")), 1);
    EXPECT_EQ(m_sink->calls().at(0).text, QStringLiteral("Delete this User?"));
    EXPECT_EQ(m_sink->calls().at(0).style, YesNoQuestion);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DELETED FROM SMS_USERS WHERE ID = 4")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SMS_USERACCOUNT")), 1);
    EXPECT_FALSE(console.find(console.lvwGeneral, QStringLiteral("US4")));
    EXPECT_FALSE(console.find(console.tvwUser, QStringLiteral("US4")));
}

TEST_F(RecordCommandsTest, AnIdThatIsNoWholeNumberIsLoggedAndChangesNothing)
{
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME) VALUES (4, 'clerk')"));
    for (const char *id : {"4 OR 1=1", "4; DELETE FROM SMS_USERS", ""}) {
        m_sink->clear();
        EXPECT_EQ(commands.DeleteRecord(QStringLiteral("US"), QString::fromLatin1(id)), 0);
        EXPECT_EQ(m_sink->callCount(), 0) << id;
        EXPECT_TRUE(loggedFailure(QStringLiteral(" Delete Type : US  Delete ID : ") + QString::fromLatin1(id),
                                  QStringLiteral("Error while deleting record.")));
    }
    EXPECT_EQ(count(QStringLiteral("SMS_USERS"), QStringLiteral("DELETED = 0")), 1);

    // Events are never deleted, whatever their code.
    m_sink->clear();
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RE"), QStringLiteral("EV'1")), 0);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Remote Events are pre-configured by the Software Vendor. "
                                                     "Cannot delete Remote Events.")});
    // Node types without a deletion do nothing.
    m_sink->clear();
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("MP"), QString()), 0);
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(RecordCommandsTest, RunningConnectionsAndJobsStayWhileARunningServiceGoes)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, STATE) VALUES (1, 'live', 1), (2, 'failed', 2), "
                             "(3, 'other', 0)"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (4, 2), (4, 3)"));
    db().exec(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (5, 2), (5, 3)"));
    db().exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, STATE) VALUES (1, 'live', 1), (2, 'idle', 0)"));
    db().exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, STATE) VALUES (5, 'busy', 1)"));

    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("AC"), QStringLiteral("1")), 0);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("JB"), QStringLiteral("1")), 0);
    EXPECT_EQ(boxTexts(),
              (QStringList{QStringLiteral("ORVANTE Notification Server has detected that this Connection is currently "
                                          "in a running state. Please stop this Connection first in order to delete it "
                                          "from the system."),
                           QStringLiteral("ORVANTE XUB has detected that this Job is currently in a Running State. "
                                          "Please stop this Job first in order to delete it from the system.")}));

    m_sink->clear();
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes, MessageSink::Yes});
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("AC"), QStringLiteral("2")), 1); // an error state is not running
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("JB"), QStringLiteral("2")), 1);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("SV"), QStringLiteral("5")), 1);
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Delete this Account?"), QStringLiteral("Delete this Job?"),
                                       QStringLiteral("Delete this Service?")}));

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(DELETED ORDER BY ID) FROM SMS_ACCOUNT")).toString(),
              QStringLiteral("0,1,0"));
    EXPECT_EQ(count(QStringLiteral("SMS_USERACCOUNT"), QStringLiteral("ACCOUNT_ID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SMS_SERVICEACCOUNT"), QStringLiteral("ACCOUNT_ID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SMS_USERACCOUNT")) + count(QStringLiteral("SMS_SERVICEACCOUNT")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM SMS_JOBS")).toString(), QStringLiteral("1"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DELETED FROM SMS_SERVICE WHERE ID = 5")).toInt(), 1);
}

class TaskDeletionTest : public RecordCommandsTest
{
protected:
    // A task of the event with a row in each table that hangs on it.
    int addTask(int eventCode, bool allocated)
    {
        db().exec(QStringLiteral("INSERT INTO KVS$TASKS (KVS$EVENTS_CODE, NAME) VALUES (?, 'task')"), {eventCode});
        const int code = db().scalar(QStringLiteral("SELECT MAX(CODE) FROM KVS$TASKS")).toInt();
        db().exec(QStringLiteral("INSERT INTO KVS$TASK_FILTER (KVS$TASKS_CODE, SEQ) VALUES (?, 1)"), {code});
        db().exec(QStringLiteral("INSERT INTO KVS$TASK_FILTER_MULTIPLE (KVS$TASK_FILTER_CODE, `VALUE`) "
                                 "SELECT CODE, 'x' FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?"),
                  {code});
        db().exec(QStringLiteral("INSERT INTO KVS$TASK_RECIPIENTS (KVS$TASKS_CODE, CONTACT_CODE, CONTACT_TYPE) "
                                 "VALUES (?, '123', 'V')"),
                  {code});
        db().exec(QStringLiteral("INSERT INTO KVS$POSTASKS (KVS$TASKS_CODE, KVS$EVENTS_CODE) VALUES (?, ?)"),
                  {code, eventCode});
        if (allocated)
            db().exec(QStringLiteral("INSERT INTO KVS$POSTASKS_ALLOC (KVS$TASKS_CODE, ADMSITE_CODE) VALUES (?, 101)"),
                      {code});
        show(QStringLiteral("RT%1").arg(code));
        return code;
    }
    // The task's rows in the six tables, in the order they are deleted.
    QList<int> rowsOf(int code)
    {
        const QString c = QString::number(code);
        return {count(QStringLiteral("KVS$TASK_FILTER_MULTIPLE"),
                      QStringLiteral("KVS$TASK_FILTER_CODE IN (SELECT CODE FROM KVS$TASK_FILTER WHERE "
                                     "KVS$TASKS_CODE = %1)")
                          .arg(c)),
                count(QStringLiteral("KVS$TASK_FILTER"), QStringLiteral("KVS$TASKS_CODE = ") + c),
                count(QStringLiteral("KVS$TASK_RECIPIENTS"), QStringLiteral("KVS$TASKS_CODE = ") + c),
                count(QStringLiteral("KVS$POSTASKS_ALLOC"), QStringLiteral("KVS$TASKS_CODE = ") + c),
                count(QStringLiteral("KVS$POSTASKS"), QStringLiteral("KVS$TASKS_CODE = ") + c),
                count(QStringLiteral("KVS$TASKS"), QStringLiteral("CODE = ") + c)};
    }
    QStringList packageCalls() const
    {
        QStringList calls;
        for (const TestDatabase::NotificationCall &call : m_db->notificationCalls())
            calls << call.procedure + u'(' + call.arguments + u')';
        return calls;
    }
};

TEST_F(TaskDeletionTest, ARecurringTaskLeavesTheScheduleFirstThenAllItsRowsGo)
{
    const int recurring = addTask(2, true); // event 2 recurs
    const int once = addTask(1, false);     // event 1 occurs
    const int kept = addTask(3, true);

    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes});
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RT"), QString::number(recurring)), 1);
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Delete this Task?"),
                                       QStringLiteral("Current task is allocated to few sites. Are you still sure to "
                                                      "delete?")}));
    EXPECT_EQ(m_sink->calls().at(1).style, YesNoQuestion);
    EXPECT_EQ(packageCalls(), QStringList{QStringLiteral("PROCESS_RECCURENCE_TASKS(%1,1)").arg(recurring)});
    EXPECT_EQ(rowsOf(recurring), (QList<int>{0, 0, 0, 0, 0, 0}));

    // A one-time event's task: no package call, one question without sites.
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Yes);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RT"), QString::number(once)), 1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Delete this Task?")});
    EXPECT_EQ(packageCalls().size(), 1);
    EXPECT_EQ(rowsOf(once), (QList<int>{0, 0, 0, 0, 0, 0}));

    // No to the sites question keeps everything.
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::No});
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RT"), QString::number(kept)), 0);
    EXPECT_EQ(rowsOf(kept), (QList<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(packageCalls().size(), 1);
    EXPECT_TRUE(console.find(console.lvwGeneral, QStringLiteral("RT%1").arg(kept)));
    EXPECT_FALSE(console.find(console.lvwGeneral, QStringLiteral("RT%1").arg(once)));

    // A task that is gone ends in the log.
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Yes);
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RT"), QString::number(once)), 0);
    EXPECT_TRUE(loggedFailure(QStringLiteral(" Delete Type : RT  Delete ID : %1").arg(once),
                              QStringLiteral("Error while deleting record.")));
}

TEST_F(TaskDeletionTest, AFailureInTheFourthDeleteRollsEveryStepBackAndIsShown)
{
    const int code = addTask(2, true);
    db().exec(QStringLiteral("CREATE TRIGGER TR_ALLOC_LOCKED BEFORE DELETE ON KVS$POSTASKS_ALLOC FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'allocation locked'"));

    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes});
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RT"), QString::number(code)), 0);
    EXPECT_EQ(rowsOf(code), (QList<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(packageCalls().isEmpty()); // the package call went back with the rest
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Error while deleting record."));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Exclamation);
    EXPECT_TRUE(loggedFailure(QStringLiteral(" Delete Type : RT  Delete ID : %1").arg(code),
                              QStringLiteral("Error while deleting record.")));
    EXPECT_TRUE(logLines().filter(QStringLiteral("allocation locked")).size() == 1);
    EXPECT_TRUE(console.find(console.lvwGeneral, QStringLiteral("RT%1").arg(code)));
    EXPECT_TRUE(console.find(console.tvwUser, QStringLiteral("RT%1").arg(code)));
}

TEST_F(RecordCommandsTest, AfterTheCommitAnEntryTheWindowNoLongerShowsIsNoFailure)
{
    db().exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY) VALUES (6, 'r', 1), (7, 's', 2)"));
    console.addListItem(QStringLiteral("RU6"), QStringLiteral("r")); // no tree node
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes});
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RU"), QStringLiteral("6")), 1);
    EXPECT_FALSE(console.find(console.lvwGeneral, QStringLiteral("RU6")));
    EXPECT_EQ(commands.DeleteRecord(QStringLiteral("RU"), QStringLiteral("7")), 1); // neither
    EXPECT_EQ(count(QStringLiteral("SMS_RULES"), QStringLiteral("DELETED = 1")), 2);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(RecordCommandsTest, EditorsOpenByFormNameWithTheRecordNamingProperties)
{
    db().exec(QStringLiteral("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME) VALUES (31, 3, 'task')"));
    struct Case {
        const char *type;
        const char *id;
        const char *form;
    };
    for (const Case &c : {Case{"US", "5", "frmUser UserId=5"}, Case{"AC", "6", "frmAccount AccountID=6"},
                          Case{"SV", "7", "frmService serviceid=7"}, Case{"JB", "8", "frmJob Job_id=8"},
                          Case{"MP", "", "frmMessageProcessor"}, Case{"RE", "2", "frmRemoteEvent EventCode=2"},
                          Case{"RT", "31", "frmRemoteEventTask EventCode=3 TaskCode=31"}}) {
        forms.clear();
        commands.EditRecord(QString::fromLatin1(c.type), QString::fromLatin1(c.id));
        EXPECT_EQ(forms, QStringList{QString::fromLatin1(c.form)}) << c.type;
    }

    for (const Case &c : {Case{"US", "", "frmUser UserId="}, Case{"AC", "", "frmAccount AccountID="},
                          Case{"SV", "", "frmService serviceid="}, Case{"JB", "", "frmJob Job_id="},
                          Case{"RE", "2", "frmRemoteEventTask EventCode=2 TaskCode="},
                          Case{"RE", "", "frmRemoteEventTask EventCode= TaskCode="},
                          Case{"RT", "31", "frmRemoteEventTask EventCode=3 TaskCode="}}) {
        forms.clear();
        state().CurrentNodeID = QString::fromLatin1(c.id);
        commands.AddRecord(QString::fromLatin1(c.type));
        EXPECT_EQ(forms, QStringList{QString::fromLatin1(c.form)}) << c.type << " " << c.id;
    }
    forms.clear();
    commands.AddRecord(QStringLiteral("MP"));
    commands.EditRecord(QStringLiteral("CN"), QStringLiteral("1"));
    EXPECT_TRUE(forms.isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(m_sink->callCount(), 0);
}

// The rules component: ShowRules answers what the test set.
class RuleUIDouble : public QObject
{
    Q_OBJECT

public:
    static inline qint16 result = 1;
    static inline QStringList calls;
    Q_INVOKABLE qint16 ShowRules(const QString &userId, const QString &ruleId)
    {
        calls << userId + u'/' + ruleId;
        return result;
    }
};

class RulesTest : public CommandsFixture
{
protected:
    RulesTest() : CommandsFixture(false) {}
    void SetUp() override
    {
        CommandsFixture::SetUp();
        registerStandIns();
        StandInJournal::instance().clear();
    }
    void TearDown() override
    {
        ComRegistry::unregisterClass(QString::fromLatin1(RecordCommands::RuleUIProgID));
        CommandsFixture::TearDown();
        unregisterStandIns();
    }
    // A message processor that runs, or one that was never started.
    void processor(bool running)
    {
        RunningComponents::reset();
        if (running)
            RunningComponents::startManager(*RunningComponents::instance().MessageProcessor());
    }
    void registerRules(qint16 result)
    {
        RuleUIDouble::result = result;
        RuleUIDouble::calls.clear();
        ComRegistry::registerClass(QString::fromLatin1(RecordCommands::RuleUIProgID),
                                   [] { return std::make_unique<RuleUIDouble>(); });
    }
    RecordCommands commands{console};
    const QString restartQuestion = QStringLiteral("The Incoming Message Processor is currently in a running state. "
                                                   "Please note that the changes will not take effect until the "
                                                   "Incoming Message Processor is restarted.\rDo you want to restart "
                                                   "it now?");
    const QString notLoaded = QStringLiteral("The Rule management module could not be loaded. Please see the "
                                             "server log file for detail.");
};

TEST_F(RulesTest, ResultsOfTheRulesWindowDecideReloadAndTheRunningProcessorsRestartQuestion)
{
    struct Case {
        bool add;
        qint16 result;
        bool running; // the message processor
        QStringList reloads;
        QStringList boxes;
        const char *arguments;
    };
    const QStringList listReload{QStringLiteral("Load_ListView RU:")};
    const QStringList bothReloads{QStringLiteral("Load_Treeview"), QStringLiteral("Load_ListView RU:")};
    const Case cases[] = {
        {false, 1, true, listReload, {}, "2/4"},
        {false, 99, true, listReload, {restartQuestion}, "2/4"},
        {false, 99, false, listReload, {}, "2/4"},
        {false, 0, true, {}, {notLoaded}, "2/4"},
        {true, 1, true, bothReloads, {restartQuestion}, "2/"},
        {true, 99, true, bothReloads, {restartQuestion}, "2/"},
        {true, 99, false, bothReloads, {}, "2/"},
        {true, 0, true, {}, {notLoaded}, "2/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.add ? "add " : "edit ") + std::to_string(c.result) + (c.running ? " running" : " stopped"));
        registerRules(c.result);
        processor(c.running);
        console.calls.clear();
        m_sink->clear();
        m_sink->enqueueResult(MessageSink::No);
        if (c.add)
            commands.AddRecord(QStringLiteral("RU"));
        else
            commands.EditRecord(QStringLiteral("RU"), QStringLiteral("4"));
        EXPECT_EQ(RuleUIDouble::calls, QStringList{QString::fromLatin1(c.arguments)});
        EXPECT_EQ(console.calls, c.reloads);
        EXPECT_EQ(boxTexts(), c.boxes);
        // Whatever was asked, a stopped processor stays stopped.
        EXPECT_EQ(RunningComponents::status(*RunningComponents::instance().MessageProcessor()), c.running ? 1 : 0);
    }
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(RulesTest, AnUnregisteredRulesComponentIsLoggedWithoutABox)
{
    commands.EditRecord(QStringLiteral("RU"), QStringLiteral("4"));
    commands.AddRecord(QStringLiteral("RU"));
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(console.calls.isEmpty());
    EXPECT_TRUE(loggedFailure(QStringLiteral(" Edit Type : RU  Edit ID : 4"), QStringLiteral("Error while editing record.")));
    EXPECT_TRUE(loggedFailure(QStringLiteral(" Add Type : RU"), QStringLiteral("Error while adding record.")));
}

TEST_F(RecordCommandsTest, APluginsPropertyPageOpensFromItsOwnLibraryOrTheWarningNamesTheService)
{
    ASSERT_TRUE(m_env->installPlugin(QStringLiteral(QOVA_DEMO_FILE)));
    db().exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, `TYPE`, PROGID) VALUES (5, 'Demo', 'I', 'Demo.CDemo'), "
                             "(6, 'Bare', 'I', 'Missing.Agent')"));

    commands.ShowServiceProperties(QStringLiteral("SV"), QStringLiteral("5"));
    QPointer<QWidget> page;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmProperties") && w->isVisible())
            page = w;
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(m_sink->callCount(), 0);
    page->close();

    commands.ShowServiceProperties(QStringLiteral("SV"), QStringLiteral("6"));
    EXPECT_EQ(boxTexts(),
              QStringList{QStringLiteral("Properties not available for 'Bare'\rNote that 'Properties' is available "
                                         "only for those Incoming Agent Services which implement and expose a "
                                         "'Properties' interface. Please contact the Agent Service vendor to confirm "
                                         "whether a 'Properties' interface is available for this Service.")});
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Exclamation);

    // No row, another node type: nothing. An id that is no number: the log,
    // which never shows the connection string.
    m_sink->clear();
    commands.ShowServiceProperties(QStringLiteral("SV"), QStringLiteral("99"));
    commands.ShowServiceProperties(QStringLiteral("AC"), QStringLiteral("5"));
    commands.ShowServiceProperties(QStringLiteral("SV"), QStringLiteral("5 OR 1=1"));
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(loggedFailure(QStringLiteral(" Error loading properties for Agent Service : 5 OR 1=1"),
                              QStringLiteral("Error while loading properties.")));
    state().ServerDBString.replace(QStringLiteral("DATABASE=") + db().name(),
                                   QStringLiteral("DATABASE=missing_") + db().name());
    commands.ShowServiceProperties(QStringLiteral("SV"), QStringLiteral("5"));
    EXPECT_EQ(logLines().filter(QStringLiteral(" Error loading properties for Agent Service : 5")).size(), 2);
    EXPECT_FALSE(logLines().join(u'\n').contains(db().password()));
}

} // namespace

#include "test_recordcommands.moc"
