// The console's context menu: its items for the live selection, the popup,
// the item actions through the record commands and the start/stop requests,
// and the address book, templates and import/export components.
#include "CommandsFixture.h"
#include "FormDoubles.h"

#include "common/ProgramFolder.h"
#include "platform/com/ComRegistry.h"
#include "server/console/RecordCommands.h"
#include "server/console/frmContextMenu.h"
#include "server/runtime/ServerRequests.h"
#include "testing/Screenshot.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// A component of the console: records each call by name with its arguments.
class ComponentDouble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString LogFile READ LogFile WRITE setLogFile)

public:
    static inline QStringList calls;
    static inline int made = 0;
    static inline int released = 0;
    ComponentDouble() { ++made; }
    ~ComponentDouble() override { ++released; }

    Q_INVOKABLE qint32 LoadAddressBook(qint32 userId) { return record("LoadAddressBook", {userId}); }
    Q_INVOKABLE qint16 LoadTemplates(qint32 userId, qint16 loadFor) { return record("LoadTemplates", {userId, loadFor}); }
    Q_INVOKABLE void Init(const QString &client, const QString &remote, qint16 runFor, const QString &logFile)
    {
        record("Init", {client, remote == RuntimeState::instance().ServerDBString ? "server" : remote, runFor, logFile});
    }
    Q_INVOKABLE qint32 ImportContacts(qint32 userId) { return record("ImportContacts", {userId}); }
    Q_INVOKABLE qint32 ExportContacts(qint32 userId) { return record("ExportContacts", {userId}); }
    QString LogFile() const { return m_logFile; }
    void setLogFile(const QString &path)
    {
        m_logFile = path;
        record("LogFile", {path});
    }

private:
    int record(const char *member, const QVariantList &arguments)
    {
        QStringList texts;
        for (const QVariant &a : arguments)
            texts << a.toString();
        calls << QLatin1String(member) + u'(' + texts.join(u',') + u')';
        return 1;
    }
    QString m_logFile;
};

class ContextMenuTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ComponentDouble::calls.clear();
        ComponentDouble::made = ComponentDouble::released = 0;
        RecordingForm::registerAll(forms);
        menu = std::make_unique<frmContextMenu>(console, commands);
    }
    void TearDown() override
    {
        menu.reset();
        RecordingForm::unregisterAll();
        ComRegistry::unregisterClass(QString::fromLatin1(frmContextMenu::ImpExpProgID));
        ServerRequests::setRunner(nullptr);
        CommandsFixture::TearDown();
    }

    // The selection of a click on the node or item with that key and tag.
    void select(const QString &key, const QString &tag = QString())
    {
        state().CurrentNodeType = key.left(2);
        state().CurrentNodeID = key.mid(2);
        state().CurrentNodeTag = tag;
    }
    QStringList shownItems() const
    {
        QStringList names;
        for (QAction *action : menu->mnuContext->actions()) {
            if (action->isVisible())
                names << action->objectName();
        }
        return names;
    }

    QStringList forms;
    RecordCommands commands{console};
    std::unique_ptr<frmContextMenu> menu;
};

TEST_F(ContextMenuTest, TheMenuHostAndItsItemsInOrder)
{
    EXPECT_EQ(menu->objectName(), QStringLiteral("frmContextMenu"));
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Context Menu for User Screen"));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->mnuContext->objectName(), QStringLiteral("mnuContext"));
    EXPECT_EQ(menu->mnuContext->title(), QStringLiteral("User Context"));
    QStringList names, captions;
    for (QAction *action : menu->mnuContext->actions()) {
        names << action->objectName();
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(names, MenuRules::itemNames());
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("&New|-|&Edit|&Delete|&Address Book|Manage Templates|-|&Import "
                                                  "Contacts|&Export Contacts|-|&Start|Sto&p|-|&Properties|-|&Refresh"));

    // Owned by the console window, never shown with it.
    QWidget owner;
    auto *hosted = new frmContextMenu(console, commands, &owner);
    owner.show();
    EXPECT_TRUE(hosted->isWindow());
    EXPECT_FALSE(hosted->isVisible());
}

TEST_F(ContextMenuTest, StartAndStopFollowTheRecordsStateAndTheTagShowsProperties)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, STATE) VALUES (1, 'live', 1), (2, 'failed', 2)"));
    db().exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, STATE) VALUES (3, 'live', 1), (4, 'idle', 0)"));
    struct Case {
        const char *key;
        bool startEnabled;
    };
    for (const Case &c : {Case{"AC1", false}, Case{"AC2", true}, Case{"JB3", false}, Case{"JB4", true}}) {
        select(QString::fromLatin1(c.key));
        menu->prepareMenu();
        EXPECT_TRUE(menu->mnuStart->isVisible() && menu->mnuStop->isVisible()) << c.key;
        EXPECT_EQ(menu->mnuStart->isEnabled(), c.startEnabled) << c.key;
        EXPECT_EQ(menu->mnuStop->isEnabled(), !c.startEnabled) << c.key;
    }
    select(QStringLiteral("SV5"), QStringLiteral("I"));
    menu->prepareMenu();
    EXPECT_EQ(shownItems().join(u' '),
              QStringLiteral("mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuProperties mnuSep3 mnuRefresh"));
    EXPECT_EQ(menu->mnuNew->text(), QStringLiteral("&New Service..."));
    select(QStringLiteral("GR7"));
    menu->prepareMenu();
    EXPECT_EQ(shownItems().join(u' '),
              QStringLiteral("mnuAddressBook mnuSep1 mnuImportContacts mnuExportContacts mnuSep2 mnuRefresh"));
}

TEST_F(ContextMenuTest, TheChosenItemRunsBeforeShowMenuReturns)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, STATE) VALUES (1, 'live', 1)"));
    menu->move(300, 200);
    select(QStringLiteral("AC1"));
    QPoint shownAt;
    QTimer::singleShot(0, menu.get(), [&] {
        QMenu *popup = menu->mnuContext;
        shownAt = popup->pos();
        EXPECT_FALSE(saveScreenshot(*popup, QStringLiteral("mnuContext")).isEmpty());
        popup->setActiveAction(menu->mnuRefresh);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    menu->Show_Menu(QPoint(5, 5)); // the values are no coordinates
    EXPECT_EQ(console.calls, QStringList{QStringLiteral("RefreshConsole")});
    EXPECT_EQ(shownAt, menu->mapToGlobal(QPoint(-67, -33)));
    EXPECT_EQ(shownItems().join(u' '),
              QStringLiteral("mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuStart mnuStop mnuSep4 mnuRefresh"));
}

TEST_F(ContextMenuTest, NewTakesTheTreesNodeWhileEditAndDeleteTakeTheListsItem)
{
    db().exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY) VALUES (6, 'r', 1)"));
    // Nothing selected: nothing happens.
    menu->mnuNew_Click();
    menu->mnuEdit_Click();
    menu->mnuDelete_Click();
    EXPECT_TRUE(forms.isEmpty());
    EXPECT_EQ(m_sink->callCount(), 0);

    console.tvwUser.setCurrentItem(console.addNode(QStringLiteral("RE2"), QStringLiteral("Daily Sales Summary")));
    console.lvwGeneral.setCurrentItem(console.addListItem(QStringLiteral("US7"), QStringLiteral("clerk")));
    menu->mnuNew_Click();
    EXPECT_EQ(forms, QStringList{QStringLiteral("frmRemoteEventTask EventCode=2 TaskCode=")});
    menu->mnuEdit_Click();
    EXPECT_EQ(forms.last(), QStringLiteral("frmUser UserId=7"));
    EXPECT_EQ(state().CurrentNodeType + state().CurrentNodeID, QStringLiteral("US7"));

    console.lvwGeneral.setCurrentItem(console.addListItem(QStringLiteral("RU6"), QStringLiteral("r")));
    m_sink->enqueueResult(MessageSink::Yes);
    menu->mnuDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Delete this Rule?")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DELETED FROM SMS_RULES WHERE ID = 6")).toInt(), 1);
}

TEST_F(ContextMenuTest, AFailedStartOrStopIsShownAndSetsTheToolBarEitherWay)
{
    db().exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, STATE) VALUES (5, 'Nightly', 0)"));
    // The stand-by window's work, with no job program to start.
    QStringList requests;
    ServerRequests::setRunner([&](const QString &action, const QString &kind, const QString &id, const QString &text) {
        requests << action + u' ' + kind + u' ' + id + u' ' + text;
        RunningComponents::instance().RunRequest(action, kind, id);
    });
    console.tvwUser.setCurrentItem(console.addNode(QStringLiteral("JB5"), QStringLiteral("Nightly")));
    state().RequestResult = 1; // left by an earlier request
    menu->mnuStart_Click();
    EXPECT_EQ(requests, QStringList{QStringLiteral("start job 5 ORVANTE Notification Server is attempting to start Job "
                                                   "Nightly")});
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("The selected Job could not be started."));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Critical);
    EXPECT_EQ(console.toolbarEnabled, (QMap<QString, bool>{{QStringLiteral("start"), true}, {QStringLiteral("stop"), false}}));
    EXPECT_EQ(console.calls, QStringList{QStringLiteral("Load_ListView JB:5")});

    // A stop the window carried out.
    ServerRequests::setRunner([&](const QString &, const QString &, const QString &, const QString &) {
        RuntimeState::instance().RequestResult = 1;
    });
    console.tvwUser.setCurrentItem(console.addNode(QStringLiteral("AC3"), QStringLiteral("Gateway")));
    m_sink->clear();
    menu->mnuStop_Click();
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(console.toolbarEnabled, (QMap<QString, bool>{{QStringLiteral("start"), true}, {QStringLiteral("stop"), false}}));
    // And one it did not.
    ServerRequests::setRunner([](const QString &, const QString &, const QString &, const QString &) {});
    state().RequestResult = 1;
    menu->mnuStop_Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The selected Connection could not be stopped.")});
    EXPECT_EQ(console.toolbarEnabled, (QMap<QString, bool>{{QStringLiteral("start"), false}, {QStringLiteral("stop"), true}}));
    EXPECT_EQ(console.calls.last(), QStringLiteral("Load_ListView AC:3"));
}

TEST_F(ContextMenuTest, MissingComponentsShowTheirNotInitialisedTextAndLogIt)
{
    const QString book = QStringLiteral("Initialisation routine for AddressBook DLL has not been done.");
    const QString templates = QStringLiteral("Initialization routine for the DLL has not been done.");
    const QString impExp = QStringLiteral("Initialisation routine for the DLL has not been done.");
    menu->mnuAddressBook_Click();
    menu->mnuManageTemplates_Click();
    menu->mnuImportContacts_Click();
    menu->mnuExportContacts_Click();
    EXPECT_EQ(boxTexts(), (QStringList{book, templates, impExp, impExp}));
    EXPECT_EQ(logLines(), (QStringList{u' ' + book, u' ' + templates, u' ' + impExp, u' ' + impExp}));
    EXPECT_FALSE(state().ImpExp);
}

TEST_F(ContextMenuTest, ComponentsAreCalledForTheConsoleUserAndTheImportExportManagerIsMadeOnce)
{
    state().AddressBook = std::make_shared<ComponentDouble>();
    state().Templates = std::make_shared<ComponentDouble>();
    ComRegistry::registerClass(QString::fromLatin1(frmContextMenu::ImpExpProgID),
                               [] { return std::make_unique<ComponentDouble>(); });
    menu->mnuAddressBook_Click();
    menu->mnuManageTemplates_Click();
    menu->mnuImportContacts_Click();
    menu->mnuExportContacts_Click();
    const QString importLog = programFilePath(QStringLiteral("Import.log"));
    const QString exportLog = programFilePath(QStringLiteral("Export.log"));
    EXPECT_EQ(importLog, m_env->home() + QStringLiteral("/Import.log"));
    EXPECT_EQ(ComponentDouble::calls,
              (QStringList{QStringLiteral("LoadAddressBook(2)"), QStringLiteral("LoadTemplates(2,1)"),
                           QStringLiteral("Init(,server,1,%1)").arg(importLog), QStringLiteral("LogFile(%1)").arg(importLog),
                           QStringLiteral("ImportContacts(2)"), QStringLiteral("Init(,server,1,%1)").arg(exportLog),
                           QStringLiteral("LogFile(%1)").arg(exportLog), QStringLiteral("ExportContacts(2)")}));
    EXPECT_EQ(ComponentDouble::made, 3);
    EXPECT_EQ(m_sink->callCount(), 0);

    // Released at shut-down.
    ASSERT_TRUE(state().ImpExp);
    state().AddressBook.reset();
    state().Templates.reset();
    RunningComponents::instance().hooks().exit = [] {};
    RunningComponents::instance().ShutdownServer();
    EXPECT_FALSE(state().ImpExp);
    EXPECT_EQ(ComponentDouble::released, 3);
}

} // namespace

#include "test_contextmenu.moc"
