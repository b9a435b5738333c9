#include "common/CTimeout.h"
#include "common/JobSettings.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/ConsoleList.h"
#include "server/console/clsData.h"
#include "server/console/frmConsole.h"
#include "server/console/frmViewLog.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "impexp/frmImport.h"
#include "rules/frmRuleEditor.h"
#include "rules/frmRules.h"
#include "server/runtime/ComponentObject.h"
#include "util/clsUtility.h"
#include "testing/Screenshot.h"
#include "testing/WindowDriving.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The console as an operator drives it, over the real SMPP worker, data fetch
// job and message processor that QOVA wires in, with the SMSC peer at the
// other end and the real stand-by window carrying out each request.
class ConsoleRealComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::available())
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        if (!SmscPeer::available())
            QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
        ASSERT_TRUE(home.isValid());
        qputenv("QOVA_HOME", home.path().toUtf8());
        qputenv("QOVA_REGISTRY", (home.path() + QStringLiteral("/registry.reg")).toUtf8());
        MessageSink::setInstance(sink);
        CTimeout::setTimeUnitMs(40);
        ComponentBridges::install();
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
    }
    void TearDown() override
    {
        console.reset();
        RunningComponents::reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        CTimeout::setTimeUnitMs(1000);
        qunsetenv("QOVA_HOME");
        qunsetenv("QOVA_REGISTRY");
    }

    void seed()
    {
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('SYSTEM', 'SYSTEM USER', 1)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL) VALUES ('', 5)"));
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, "
                                "PASSWORD, SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, "
                                "BIND_TIMEOUT, MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, RETRY_COUNT, "
                                "RETRY_INTERVAL, MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES ('Harbour SMSC', 'S', 'M', "
                                "'127.0.0.1', ?, 'Transceiver', 'esme', 'pw', '', '3.4', 1, 1, '', 'SRC', 50, 160, 1, 50, 1, "
                                "0, 1, 10, 0, 3)"),
                 {peer.port()});
        account = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
        for (const char *sub : {"in", "sent", "error"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
        JobSettings::TextJob text{home.path() + QStringLiteral("/in"), home.path() + QStringLiteral("/sent"),
                                  home.path() + QStringLiteral("/error"), QStringLiteral("txt"), QStringLiteral("100"),
                                  QStringLiteral("100"), QStringLiteral("1")};
        db->exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                "('Folder Feed', 2, 0, ?, ?)"),
                 {account, JobSettings::textJobText(text)});
        job = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_JOBS")).toInt();

        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
        s.ServerDBString = db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        s.SysUserID = db->scalar(QStringLiteral("SELECT ID FROM SMS_USERS")).toInt();
        s.CurrentUserID = s.SysUserID;
        s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
        RunningComponents::instance().hooks().exit = [] {};
    }

    void showConsole()
    {
        console = std::make_unique<frmConsole>();
        console->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(console.get(), &activate);
    }

    QTreeWidget *list() const { return console->findChild<QTreeWidget *>(QStringLiteral("lvwGeneral")); }
    QTreeWidget *tree() const { return console->findChild<QTreeWidget *>(QStringLiteral("tvwUser")); }

    // A click of the button on the tree node, as the operator makes it.
    void clickNode(const QString &key, Qt::MouseButton button)
    {
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if ((*it)->data(0, ConsoleList::KeyRole).toString() == key)
                node = *it;
        }
        ASSERT_NE(node, nullptr) << key.toStdString();
        tree()->scrollToItem(node);
        QTest::mouseClick(tree()->viewport(), button, Qt::NoModifier, tree()->visualItemRect(node).center());
    }

    QString fileText(const QString &name) const
    {
        QString text;
        for (const QString &file : QDir(home.path()).entryList({name}, QDir::Files)) {
            QFile f(home.filePath(file));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    QTreeWidgetItem *row(const QString &key) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (ConsoleList::itemKey(*list()->topLevelItem(i)) == key)
                return list()->topLevelItem(i);
        }
        return nullptr;
    }

    void clickRow(const QString &key)
    {
        QTreeWidgetItem *item = row(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, list()->visualItemRect(item).center());
    }

    void press(const char *button)
    {
        QAction *a = console->findChild<QToolBar *>(QStringLiteral("tlbMain"))->findChild<QAction *>(QString::fromLatin1(button));
        ASSERT_NE(a, nullptr) << button;
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << button;
        a->trigger();
    }

    QString statusOf(const QString &key, int column) const
    {
        QTreeWidgetItem *item = row(key);
        return item ? item->text(column) : QStringLiteral("<no row>");
    }

    int state(const char *table, int id) const
    {
        return db->scalar(QStringLiteral("SELECT STATE FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id}).toInt();
    }

    QTemporaryDir home;
    std::shared_ptr<TestMessageSink> sink = std::make_shared<TestMessageSink>();
    std::unique_ptr<TestDatabase> db;
    SmscPeer peer;
    std::unique_ptr<frmConsole> console;
    int account = 0;
    int job = 0;
};

} // namespace

TEST_F(ConsoleRealComponents, StartsAndStopsAConnectionAndAJobFromTheToolBar)
{
    seed();
    showConsole();
    const QString connection = QStringLiteral("AC") + QString::number(account);
    ASSERT_EQ(statusOf(connection, 2), QStringLiteral("Stopped"));

    clickRow(connection);
    press("start");
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("bind_transceiver")).has_value());
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 1);
    EXPECT_EQ(state("SMS_ACCOUNT", account), 1);
    EXPECT_EQ(statusOf(connection, 2), QStringLiteral("Running"));
    EXPECT_EQ(sink->callCount(), 0);

    clickRow(connection);
    press("stop");
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("unbind")).has_value());
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 1);
    EXPECT_EQ(state("SMS_ACCOUNT", account), 0);
    EXPECT_EQ(statusOf(connection, 2), QStringLiteral("Stopped"));

    // The session log the worker wrote, as the log viewer shows it.
    {
        frmViewLog viewer(console.get());
        viewer.show();
        viewer.findChild<QAbstractButton *>(QStringLiteral("optConnections"))->click();
        auto *items = viewer.findChild<QTreeWidget *>(QStringLiteral("lvwItems"));
        ASSERT_EQ(items->topLevelItemCount(), 1);
        items->setCurrentItem(items->topLevelItem(0));
        viewer.findChild<QAbstractButton *>(QStringLiteral("cmdDisplay"))->click();
        const QString shown = viewer.findChild<QPlainTextEdit *>(QStringLiteral("rtfLogFile"))->toPlainText();
        EXPECT_TRUE(shown.contains(QStringLiteral("bind_transceiver"), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(db->connectionString()));
    }

    // The job's node, then its row, as the operator reaches it.
    console->ProcessNodeClick(QStringLiteral("JB"));
    const QString feed = QStringLiteral("JB") + QString::number(job);
    clickRow(feed);
    press("start");
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 1);
    EXPECT_EQ(state("SMS_JOBS", job), 1);
    EXPECT_EQ(statusOf(feed, 1), QStringLiteral("Running"));
    clickRow(feed);
    press("stop");
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 1);
    EXPECT_EQ(state("SMS_JOBS", job), 0);
    EXPECT_EQ(statusOf(feed, 1), QStringLiteral("Stopped"));
    EXPECT_EQ(sink->callCount(), 0);
}

// "&Import Contacts" of the address book's menu opens the import/export
// component's wizard, as QOVA registers it.
TEST_F(ConsoleRealComponents, ImportContactsFromTheAddressBookMenuOpensTheWizard)
{
    seed();
    showConsole();
    QString chosenFrom;
    QTimer::singleShot(0, [&chosenFrom] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            chosenFrom = menu->objectName();
            QTest::keyClick(menu, Qt::Key_I);
        }
    });
    bool wizardShown = false;
    ModalDriver driver;
    driver.on<impexp::frmImport>([&wizardShown](impexp::frmImport &wizard) {
        wizardShown = wizard.isVisible();
        EXPECT_FALSE(saveScreenshot(wizard, QStringLiteral("console-import-wizard")).isEmpty());
        wizard.reject();
    });
    clickNode(QStringLiteral("CN"), Qt::RightButton);

    EXPECT_EQ(chosenFrom, QStringLiteral("mnuContext"));
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(sink->callCount(), 0) << sink->texts().join(u'\n').toStdString();
    EXPECT_TRUE(fileText(QStringLiteral("Import*.log")).contains(QStringLiteral("QOVAImpExp: Initialization routine completed.....")))
        << fileText(QStringLiteral("Import*.log")).toStdString();
    EXPECT_TRUE(RuntimeState::instance().ImpExp);
}

// After a new rule the console asks to restart the message processor only
// while it runs; a stopped one is left stopped without a word.
TEST_F(ConsoleRealComponents, TheRestartQuestionAfterARuleComesOnlyWhileTheProcessorRuns)
{
    seed();
    // The rules component reads the server database from the settings.
    ASSERT_TRUE(clsUtility().WriteRegistry_QOVA(QStringLiteral("ConParam"), db->connectionString(), true));
    showConsole();
    auto processorStatus = [] {
        return RunningComponents::status(*RunningComponents::instance().MessageProcessor());
    };
    // The rules window opens with the new rule's editor; both are closed unsaved.
    ModalDriver driver;
    auto closeRulesWindows = [&driver] {
        driver.on<frmRuleEditor>([&driver](frmRuleEditor &editor) {
            driver.on<frmRules>([](frmRules &rules) { rules.reject(); });
            editor.reject();
        });
    };
    const QString question = QStringLiteral(
        "The Incoming Message Processor is currently in a running state. Please note that the changes will not take "
        "effect until the Incoming Message Processor is restarted.\rDo you want to restart it now?");

    clickNode(QStringLiteral("RU"), Qt::LeftButton);
    closeRulesWindows();
    press("add");
    EXPECT_EQ(sink->texts(), QStringList());
    EXPECT_EQ(processorStatus(), 0);

    clickNode(QStringLiteral("MP"), Qt::LeftButton);
    clickRow(QStringLiteral("MP"));
    press("start");
    ASSERT_EQ(processorStatus(), 1) << sink->texts().join(u'\n').toStdString();

    clickNode(QStringLiteral("RU"), Qt::LeftButton);
    closeRulesWindows();
    sink->enqueueResult(MessageSink::No);
    press("add");
    EXPECT_EQ(sink->texts(), QStringList{question});
    EXPECT_EQ(processorStatus(), 1);

    clickNode(QStringLiteral("MP"), Qt::LeftButton);
    clickRow(QStringLiteral("MP"));
    press("stop");
    EXPECT_EQ(processorStatus(), 0);
}
