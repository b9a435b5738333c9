#include "ProcessorFixture.h"

#include "server/config/frmMessageProcessor.h"
#include "testing/Screenshot.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

class ProcessorWindowTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_env->installPlugin(AgentTestEnvironment::testAgentFile(), QStringLiteral("libtestagent.so")));
        db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DISABLED) VALUES "
                                 "(2, 'alice', NULL, 0, 1)"));
        db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, STATE, BIND_MODE, DEFAULTAC) VALUES "
                                 "(1, 'Conn1', 'S', 0, 'Transceiver', 1), (2, 'Conn2', 'P', 2, 'Receiver', 0)"));
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, TYPE, INSTALLPATH, PROGID, OUT_ACCOUNT_ID, "
                                 "DISABLED, LOGGING) VALUES (5, 'Greeter', 'I', 'libtestagent.so', 'TestAgent.CAgent', "
                                 "1, 0, 0), (6, 'Silent', 'I', 'libtestagent.so', 'TestAgent.CAgent', 0, 0, 0)"));
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (5, 'HELLO'), (5, 'BYE')"));
        db().exec(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (5, 1), (5, 2)"));
        db().exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY, ACTIVE) VALUES (1, 'Ten', 10, 1), "
                                 "(2, 'Two', 2, 1)"));
    }
    std::unique_ptr<frmMessageProcessor> open()
    {
        auto w = std::make_unique<frmMessageProcessor>(console);
        w->show();
        return w;
    }
    static void showKind(frmMessageProcessor &w, int node)
    {
        QTreeWidgetItem *item = w.tvwActiveComponents->topLevelItem(node);
        w.tvwActiveComponents->setCurrentItem(item);
        emit w.tvwActiveComponents->itemClicked(item, 0);
    }
    static QStringList rows(const frmMessageProcessor &w)
    {
        QStringList out;
        for (int i = 0; i < w.lvwActiveComponents->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = w.lvwActiveComponents->topLevelItem(i);
            QStringList texts;
            for (int c = 0; c < w.lvwActiveComponents->columnCount(); ++c)
                texts << item->text(c);
            out << texts.join(u'|');
        }
        return out;
    }
};

} // namespace

TEST_F(ProcessorWindowTest, ANeverStartedProcessorShowsStoppedAndNothingLoaded)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Incoming Message Processor"));
    EXPECT_EQ(w->lblServiceStatus->text(), QStringLiteral("Stopped"));
    EXPECT_EQ(w->txtDBPollInterval->text(), QStringLiteral("7"));
    EXPECT_TRUE(w->txtDBPollInterval->isEnabled());
    EXPECT_FALSE(w->cmdApply->isEnabled());
    EXPECT_EQ(w->tvwActiveComponents->topLevelItemCount(), 4);
    EXPECT_TRUE(rows(*w).isEmpty());
    showKind(*w, 2);
    EXPECT_TRUE(rows(*w).isEmpty());
    EXPECT_TRUE(w->rtfServiceCommand->toPlainText().isEmpty());
}

TEST_F(ProcessorWindowTest, ARunningProcessorsLoadedRowsAndKeywordsAreListed)
{
    startProcessor();
    ASSERT_EQ(status(), 1) << logLines().join(u'\n').toStdString();
    auto w = open();
    EXPECT_EQ(w->lblServiceStatus->text(), QStringLiteral("Running"));
    EXPECT_FALSE(w->txtDBPollInterval->isEnabled());
    EXPECT_FALSE(w->updDBPollInterval->isEnabled());
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("Conn1|SMPP|Stopped"), QStringLiteral("Conn2|GSM|Error")}));
    EXPECT_TRUE(w->lvwActiveComponents->topLevelItem(0)->font(0).bold());
    EXPECT_FALSE(w->lvwActiveComponents->topLevelItem(1)->font(0).bold());

    showKind(*w, 1);
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("SYSTEM|System user|Yes|Enabled"), QStringLiteral("alice||No|Disabled")}));
    showKind(*w, 2);
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("Greeter|TestAgent.CAgent|Enabled"), QStringLiteral("Silent|TestAgent.CAgent|Enabled")}));
    EXPECT_TRUE(w->rtfServiceCommand->isVisible());
    EXPECT_EQ(w->rtfServiceCommand->toPlainText(),
              QStringLiteral(" Listening for Keyword Processors...\n\t'HELLO' ,'BYE'  on Connection(s)  'Conn1' , 'Conn2' "
                             "\n\t\t Reply using 'Conn1'\n"));
    saveScreenshot(*w, QStringLiteral("frmMessageProcessor"));

    showKind(*w, 3);
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("Two|2|Yes"), QStringLiteral("Ten|10|Yes")}))
        << "priorities sort by number";
    emit w->lvwActiveComponents->header()->sectionClicked(1);
    EXPECT_EQ(rows(*w).first(), QStringLiteral("Ten|10|Yes"));
    emit w->lvwActiveComponents->header()->sectionClicked(0);
    EXPECT_EQ(rows(*w).first(), QStringLiteral("Ten|10|Yes")) << "the first click on another header flips to ascending";
    emit w->lvwActiveComponents->header()->sectionClicked(0);
    EXPECT_EQ(rows(*w).first(), QStringLiteral("Two|2|Yes"));

    // Stopped elsewhere: Refresh changes the label only.
    RunningComponents::stopManager(processor());
    click(*w, "cmdRefresh");
    EXPECT_EQ(w->lblServiceStatus->text(), QStringLiteral("Stopped"));
    EXPECT_EQ(rows(*w).size(), 2);
    EXPECT_FALSE(w->txtDBPollInterval->isEnabled());
}

TEST_F(ProcessorWindowTest, AFailedStartShowsError)
{
    db().exec(QStringLiteral("UPDATE SMS_SERVICE SET PROGID = NULL WHERE ID = 6"));
    startProcessor();
    ASSERT_EQ(status(), -1);
    auto w = open();
    EXPECT_EQ(w->lblServiceStatus->text(), QStringLiteral("Error"));
}

TEST_F(ProcessorWindowTest, ApplyWritesOnlyAWholeNumberOfSeconds)
{
    auto w = open();
    const auto stored = [this] { return scalar(QStringLiteral("SELECT RECEIVE_INTERVAL FROM SMS_SERVERSETTINGS")).toInt(); };
    for (const QString &typed : {QString(), QStringLiteral("0"), QStringLiteral("30")}) {
        w->txtDBPollInterval->setText(typed);
        EXPECT_TRUE(w->cmdApply->isEnabled());
        click(*w, "cmdApply");
        EXPECT_FALSE(w->cmdApply->isEnabled()) << typed.toStdString();
        EXPECT_EQ(stored(), typed == QStringLiteral("30") ? 30 : 7) << typed.toStdString();
    }
    EXPECT_TRUE(boxTexts().isEmpty());
}
