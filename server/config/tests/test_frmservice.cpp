#include "ProcessorFixture.h"

#include "platform/com/ComRegistry.h"
#include "server/config/frmService.h"
#include "testing/Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

class ServiceEditorTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Both', 'Transceiver'), "
                                 "(2, 'Tx', ' transmitter '), (3, 'Rx', 'Receiver'), (4, 'Odd', 'Other')"));
    }
    void TearDown() override
    {
        frmService::setFileChooser({});
        ProcessorFixture::TearDown();
    }

    std::unique_ptr<frmService> open(const QString &serviceId = QString())
    {
        auto w = std::make_unique<frmService>(console);
        w->setProperty("serviceid", serviceId);
        w->show();
        return w;
    }
    // The test plug-in in the plug-in folder, registered or not.
    QString plugin(bool registered)
    {
        const QString path = m_env->pluginFolder() + QStringLiteral("/libtestagent.so");
        if (registered)
            EXPECT_TRUE(m_env->installPlugin(AgentTestEnvironment::testAgentFile(), QStringLiteral("libtestagent.so")));
        else
            EXPECT_TRUE(QFile::copy(AgentTestEnvironment::testAgentFile(), path));
        return path;
    }
    void addKeyword(frmService &w, const QString &keyword)
    {
        w.txtCommand->setText(keyword);
        click(w, "cmdAddCommand");
    }
    static QStringList listed(const QTreeWidget &view)
    {
        QStringList out;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            out << view.topLevelItem(i)->text(0);
        return out;
    }
    void fill(frmService &w, const QString &path, const QString &progId = QStringLiteral("TestAgent.CAgent"))
    {
        w.txtServiceName->setText(QStringLiteral("Replies"));
        w.txtLocation->setText(path);
        w.txtProgId->setText(progId);
        addKeyword(w, QStringLiteral(" hello"));
        addKeyword(w, QStringLiteral("bye"));
        w.lvwInAccount->topLevelItem(1)->setCheckState(0, Qt::Checked);
        w.lvwInAccount->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w.lvwOutAccount->topLevelItem(1)->setCheckState(0, Qt::Checked);
    }
    qint32 insertService(const QString &name, int disabled, int deleted, const QString &progId, const QString &keyword)
    {
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, TYPE, INSTALLPATH, PROGID, OUT_ACCOUNT_ID, DISABLED, "
                                 "LOGGING, DELETED) VALUES (?, 'I', ?, ?, 2, ?, 1, ?)"),
                  {name, m_env->pluginFolder() + QStringLiteral("/libtestagent.so"), progId, disabled, deleted});
        const qint32 id = scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_SERVICE")).toInt();
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (?, ?)"), {id, keyword});
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (?, 3)"), {id});
        return id;
    }
};

} // namespace

TEST_F(ServiceEditorTest, TheListsArePartitionedByBindModeAndOneReplyConnectionIsChecked)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Keyword Processor"));
    EXPECT_EQ(keys(*w->lvwInAccount), (QStringList{QStringLiteral("AC1"), QStringLiteral("AC3")}));
    EXPECT_EQ(keys(*w->lvwOutAccount), (QStringList{QStringLiteral("AC1"), QStringLiteral("AC2")}));
    EXPECT_EQ(w->lvwOutAccount->topLevelItem(1)->text(0), QStringLiteral("Tx ( transmitter )"));
    w->lvwOutAccount->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w->lvwOutAccount->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(checkedKeys(*w->lvwOutAccount), QStringList{QStringLiteral("AC2")});
    w->lvwOutAccount->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(checkedKeys(*w->lvwOutAccount).isEmpty());
    EXPECT_TRUE(w->cmdRegister->isEnabled());
    EXPECT_FALSE(w->cmdUnregister->isEnabled());
}

TEST_F(ServiceEditorTest, ANewProcessorIsSavedWithItsKeywordsAndLinksAndSkipsTheOriginCodes)
{
    const QString path = plugin(true);
    db().exec(QStringLiteral("ALTER TABLE SMS_SERVICE AUTO_INCREMENT = 9997"));
    onNode(QStringLiteral("SV"));
    auto w = open();
    fill(*w, path);
    EXPECT_EQ(listed(*w->lvwCommands), (QStringList{QStringLiteral("HELLO"), QStringLiteral("BYE")}));
    saveScreenshot(*w, QStringLiteral("frmService"));
    click(*w, "cmdOK");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(ID, NAME, TYPE, PROGID, OUT_ACCOUNT_ID, DISABLED, STARTMODE, "
                                    "LOGGING) FROM SMS_SERVICE")),
              QStringList{QStringLiteral("10000RepliesITestAgent.CAgent20M1")});
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(SERVICE_ID, COMMAND) FROM SMS_SERVICECOMMANDS")),
              (QStringList{QStringLiteral("10000HELLO"), QStringLiteral("10000BYE")}));
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(SERVICE_ID, ':', ACCOUNT_ID) FROM SMS_SERVICEACCOUNT")),
              (QStringList{QStringLiteral("10000:1"), QStringLiteral("10000:3")}));
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("Load_Treeview"), QStringLiteral("Load_ListView SV:")}));
}

TEST_F(ServiceEditorTest, KeywordsOfLiveProcessorsAreTakenAndTheEditedOnesOwnAreNot)
{
    insertService(QStringLiteral("Off"), 1, 0, QStringLiteral("X.Y"), QStringLiteral("STOP"));
    insertService(QStringLiteral("Gone"), 0, 1, QStringLiteral("X.Y"), QStringLiteral("GONE"));
    const qint32 own = insertService(QStringLiteral("Own"), 0, 0, QStringLiteral("X.Y"), QStringLiteral("MINE"));
    auto w = open(QString::number(own));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modify keyword Processor"));
    EXPECT_EQ(listed(*w->lvwCommands), QStringList{QStringLiteral("MINE")});
    EXPECT_EQ(checkedKeys(*w->lvwInAccount), QStringList{QStringLiteral("AC3")});
    EXPECT_EQ(checkedKeys(*w->lvwOutAccount), QStringList{QStringLiteral("AC2")});
    addKeyword(*w, QStringLiteral("stop"));
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("This keyword is already defined for the keyword processor 'Off'."));
    addKeyword(*w, QStringLiteral("gone"));
    w->lvwCommands->setCurrentItem(w->lvwCommands->topLevelItem(0));
    click(*w, "cmdRemove");
    addKeyword(*w, QStringLiteral("mine"));
    EXPECT_EQ(listed(*w->lvwCommands), (QStringList{QStringLiteral("GONE"), QStringLiteral("MINE")}));
    EXPECT_EQ(boxTexts().size(), 1);
}

TEST_F(ServiceEditorTest, AFailingKeywordInsertRollsBackAndOffersNoRestart)
{
    const QString path = plugin(true);
    db().exec(QStringLiteral("CREATE TRIGGER TR_TEST_FAIL_COMMAND BEFORE INSERT ON SMS_SERVICECOMMANDS FOR EACH ROW "
                             "BEGIN IF NEW.COMMAND = 'BYE' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'; END IF; "
                             "END"));
    startProcessor();
    ASSERT_EQ(status(), 1);
    auto w = open();
    fill(*w, path);
    click(*w, "cmdOK");
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith(QStringLiteral("Error occured while accessing database.\r\n\r\nError number ")));
    EXPECT_EQ(m_sink->lastCall().style, 16);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_SERVICE")).toInt(), 0);
    EXPECT_TRUE(console.calls.isEmpty());
    RunningComponents::stopManager(processor());
}

TEST_F(ServiceEditorTest, SavingWhileTheProcessorRunsOffersARestart)
{
    const QString path = plugin(true);
    auto stopped = open();
    fill(*stopped, path);
    click(*stopped, "cmdOK");
    EXPECT_TRUE(boxTexts().isEmpty());

    startProcessor();
    ASSERT_EQ(status(), 1);
    const QString id = scalar(QStringLiteral("SELECT ID FROM SMS_SERVICE")).toString();
    auto running = open(id);
    m_sink->enqueueResult(7);
    click(*running, "cmdOK");
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith(QStringLiteral("The Incoming Message Processor is currently in a running state.")));
    RunningComponents::stopManager(processor());
}

TEST_F(ServiceEditorTest, RegisterLocksTheFieldsAndUnregisterUnlocksThem)
{
    const QString path = plugin(false);
    auto w = open();
    w->txtLocation->setText(path);
    w->txtProgId->setText(QStringLiteral("TestAgent.CAgent"));
    click(*w, "cmdRegister");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Keyword processor registered successfully.")});
    EXPECT_TRUE(w->txtServiceName->isReadOnly());
    EXPECT_TRUE(w->txtLocation->isReadOnly());
    EXPECT_FALSE(w->cmdRegister->isEnabled());
    EXPECT_FALSE(w->cmdBrowse->isEnabled());
    EXPECT_TRUE(w->cmdUnregister->isEnabled());
    EXPECT_FALSE(ComRegistry(m_env->registryPath(), m_env->pluginFolder()).libraryOf(QStringLiteral("TestAgent.CAgent")).isEmpty());

    click(*w, "cmdUnregister");
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Keyword processor unregistered successfully."));
    EXPECT_FALSE(w->txtProgId->isReadOnly());
    EXPECT_TRUE(w->cmdRegister->isEnabled());
    EXPECT_TRUE(ComRegistry(m_env->registryPath(), m_env->pluginFolder()).libraryOf(QStringLiteral("TestAgent.CAgent")).isEmpty());
}

TEST_F(ServiceEditorTest, LibrariesTheLoaderRefusesAreNeverRegisteredNorRun)
{
    const QString inFolder = plugin(false);
    const QString wrongId = m_env->pluginFolder() + QStringLiteral("/librefused.so");
    ASSERT_TRUE(QFile::copy(AgentTestEnvironment::wrongIdFile(), wrongId));
    struct Case {
        const char *what;
        QString path;
        QString progId;
    };
    const QList<Case> cases{
        {"a ProgID the library lacks", inFolder, QStringLiteral("TestAgent.Missing")},
        {"outside the plug-in folder", AgentTestEnvironment::testAgentFile(), QStringLiteral("TestAgent.CAgent")},
        {"the wrong interface", wrongId, QStringLiteral("Refused.CAgent")},
    };
    for (const Case &c : cases) {
        m_sink->clear();
        auto w = open();
        w->txtLocation->setText(c.path);
        w->txtProgId->setText(c.progId);
        click(*w, "cmdRegister");
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Keyword processor could not be registered.")}) << c.what;
        EXPECT_FALSE(w->txtLocation->isReadOnly()) << c.what;
        ComRegistry(m_env->registryPath(), m_env->pluginFolder()).unregisterLibrary(inFolder);
    }
    EXPECT_FALSE(m_env->markerExists(QStringLiteral("RefusedWrongId")));
}

TEST_F(ServiceEditorTest, AnUnregisteredComponentIsStoredDisabledAndCancelAsksToo)
{
    const QString path = plugin(false);
    auto w = open();
    fill(*w, path);
    m_sink->enqueueResult(7);
    click(*w, "cmdOK");
    EXPECT_TRUE(m_sink->lastCall().text.startsWith(QStringLiteral("This keyword processor is not registered.")));
    EXPECT_TRUE(w->isVisible());
    m_sink->enqueueResult(6);
    click(*w, "cmdOK");
    EXPECT_EQ(scalar(QStringLiteral("SELECT DISABLED FROM SMS_SERVICE")).toInt(), 1);

    const QString id = scalar(QStringLiteral("SELECT ID FROM SMS_SERVICE")).toString();
    db().exec(QStringLiteral("UPDATE SMS_SERVICE SET DISABLED = 0"));
    auto edit = open(id);
    edit->txtServiceName->setText(QStringLiteral("Not saved"));
    m_sink->clear();
    m_sink->enqueueResult(6);
    QTest::keyClick(edit.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_sink->lastCall().text.startsWith(QStringLiteral("This keyword processor is not registered.")));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(NAME, DISABLED) FROM SMS_SERVICE")), QStringList{QStringLiteral("Replies1")});
}

TEST_F(ServiceEditorTest, BrowseOffersTheComponentLibrariesOfThePluginFolder)
{
    QString folder;
    QStringList filters;
    QString selected;
    frmService::setFileChooser([&](QWidget *, const QString &f, const QStringList &all, const QString &preselected) {
        folder = f;
        filters = all;
        selected = preselected;
        return f + QStringLiteral("/libchosen.so");
    });
    auto w = open();
    click(*w, "cmdBrowse");
    EXPECT_EQ(folder, m_env->pluginFolder());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("All Files (*)"), QStringLiteral("Component libraries (*.so *.so.*)")}));
    EXPECT_EQ(selected, filters.value(1));
    EXPECT_EQ(w->txtLocation->text(), m_env->pluginFolder() + QStringLiteral("/libchosen.so"));
}

TEST_F(ServiceEditorTest, ValuesTheListsCannotShowAreSkippedAndTheRestLoads)
{
    const qint32 id = insertService(QStringLiteral("Odd links"), 0, 0, QStringLiteral("X.Y"), QStringLiteral("PING"));
    db().exec(QStringLiteral("UPDATE SMS_SERVICE SET OUT_ACCOUNT_ID = 3, LOGGING = NULL WHERE ID = ?"), {id});
    db().exec(QStringLiteral("DELETE FROM SMS_SERVICEACCOUNT"));
    db().exec(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (?, 4), (?, 1)"), {id, id});
    auto w = open(QString::number(id));
    EXPECT_TRUE(checkedKeys(*w->lvwOutAccount).isEmpty());
    EXPECT_EQ(checkedKeys(*w->lvwInAccount), QStringList{QStringLiteral("AC1")});
    EXPECT_TRUE(w->chkActivateLog->isChecked());
    EXPECT_EQ(listed(*w->lvwCommands), QStringList{QStringLiteral("PING")});
    const QStringList log = logLines();
    EXPECT_TRUE(log.contains(QStringLiteral(" SMS_SERVICE %1: the reply connection 3 is not listed.").arg(id)));
    EXPECT_TRUE(log.contains(QStringLiteral(" SMS_SERVICE %1: the accepting connection 4 is not listed.").arg(id)));
    EXPECT_TRUE(log.contains(QStringLiteral(" SMS_SERVICE %1: Logging is Null, the initial value is shown.").arg(id)));
    EXPECT_TRUE(boxTexts().isEmpty());
}
