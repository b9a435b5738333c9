#include "addressbook/ContactBrowser.h"
#include "addressbook/clsMain.h"
#include "addressbook/frmSelectRecipients.h"
#include "platform/sink/TestMessageSink.h"
#include "processor/tests/ProcessorTestBed.h"
#include "rules/RuleUI.h"
#include "rules/frmRuleActions.h"
#include "rules/frmRuleConditions.h"
#include "rules/frmRuleEditor.h"
#include "rules/RuleControls.h"
#include "rules/frmRules.h"
#include "platform/com/ComRegistry.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QThread>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace {

// Runs one step on each modal window as it comes up, in order. A step that
// opens a further modal window clicks through clickLater, so that the
// script goes on inside the nested loop.
class ModalScript
{
public:
    using Step = std::function<void(QWidget &)>;

    ModalScript &on(const char *className, Step step)
    {
        m_steps.append({className, std::move(step)});
        return *this;
    }

    void start()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    bool finished() const { return m_next == m_steps.size(); }

    static void clickLater(QAbstractButton *button) { QTimer::singleShot(0, button, &QAbstractButton::click); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (finished() || !modal || modal == m_last || !modal->inherits(m_steps[m_next].first))
            return;
        m_last = modal;
        m_steps[m_next++].second(*modal);
    }

    QList<std::pair<const char *, Step>> m_steps;
    qsizetype m_next = 0;
    QWidget *m_last = nullptr;
    QTimer m_timer;
};

frmRuleEditor &editorOf(QWidget &w) { return static_cast<frmRuleEditor &>(w); }
frmRules &rulesOf(QWidget &w) { return static_cast<frmRules &>(w); }

QStringList itemTexts(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0) + (list.topLevelItem(i)->checkState(0) == Qt::Checked ? "+" : "");
    return out;
}

QStringList choices(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class RulesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        env = std::make_unique<AgentTestEnvironment>(10);
        ASSERT_TRUE(env->setServerDatabase(db->connectionString()));
        bed = std::make_unique<ProcessorTestBed>(*db);
        sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(sink);
        user = bed->addUser(QStringLiteral("admin"));
    }
    void TearDown() override { MessageSink::setInstance(nullptr); }

    qint16 show(const QString &ruleId, ModalScript &script, const QString &userId = QString())
    {
        script.start();
        const qint16 result = RuleUI().ShowRules(userId.isNull() ? QString::number(user) : userId, ruleId);
        EXPECT_TRUE(script.finished());
        return result;
    }

    QString log() const { return AgentTestEnvironment::readLog(env->home() + QStringLiteral("/QOVA.log")); }

    // NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, ACTIONPARAM of a row.
    QStringList row(int id) const
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, ACTIONPARAM "
                                              "FROM SMS_RULES WHERE ID = ?"),
                               {id});
        QStringList out;
        if (q.next()) {
            for (int i = 0; i < 6; ++i)
                out << q.value(i).toString();
        }
        return out;
    }

    int addReceiver(const char *name, const QVariant &bindMode, int deleted = 0)
    {
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, BIND_MODE, DELETED) VALUES (?, 'S', ?, ?)"),
                 {QString::fromLatin1(name), bindMode, deleted});
        return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    }

    static StoredRule replying(const QString &account)
    {
        StoredRule r;
        r.people = StoredRule::Condition{false, true, false, {"555"}};
        r.reply = StoredRule::Reply{QStringLiteral("Thanks"), account};
        return r;
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<AgentTestEnvironment> env;
    std::unique_ptr<ProcessorTestBed> bed;
    std::shared_ptr<TestMessageSink> sink;
    int user = 0;
};

TEST_F(RulesWindowTest, AddOpensANewRulesEditorAtOnceAndOkSavesItAfterTheOthers)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    bed->addRule(QStringLiteral("existing"), 4, replying(QString::number(out)));
    bed->addRawRule(QStringLiteral("deleted"), 9, QString(), QString(), 1, 1);
    bool focusedName = false;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                EXPECT_TRUE(e.chkActive->isChecked());
                e.cmdOK->click(); // no name yet
                EXPECT_EQ(sink->lastCall().text, QStringLiteral("Please enter a name for the rule."));
                focusedName = e.focusWidget() == e.txtName;
                e.txtName->setText(QStringLiteral("  Balance  "));
                e.conditions().chkWords->setChecked(true);
                e.conditions().txtWords->setText(QStringLiteral("BAL"));
                e.conditions().cmdWordsAdd->click();
                e.conditions().chkAsCommand->setChecked(true);
                e.actions().chkReply->setChecked(true);
                e.actions().txtReply->setPlainText(QStringLiteral("Your balance"));
                e.actions().cboReplyAccount->setCurrentIndex(0);
                e.cmdOK->click();
            })
        .on("frmRules", [](QWidget &w) {
            frmRules &r = rulesOf(w);
            EXPECT_EQ(r.lvwRules->topLevelItemCount(), 2);
            EXPECT_EQ(r.lvwRules->currentItem()->text(0), QStringLiteral("Balance"));
            r.cmdClose->click();
        });
    EXPECT_EQ(show(QString(), script), RuleUI::Changed);
    EXPECT_TRUE(focusedName);
    const int id = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_RULES")).toInt();
    EXPECT_EQ(row(id), QStringList({"Balance", "5", "1", "0", "<WORD><CON><ANY><ASCOMMAND>BAL;</WORD>",
                                    QStringLiteral("<REPLY>Your balance;%1</REPLY>").arg(out)}));
}

TEST_F(RulesWindowTest, AGivenRuleOpensInItsEditorAndLeavingItAloneWritesNothing)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    bed->addRule(QStringLiteral("first"), 1, replying(QString::number(out)));
    const int id = bed->addRule(QStringLiteral("second"), 2, replying(QString::number(out)));
    const QStringList before = row(id);
    const struct {
        const char *name;
        std::function<void(frmRuleEditor &)> leave;
    } cases[] = {
        {"Cancel", [](frmRuleEditor &e) { e.cmdCancel->click(); }},
        {"OK without a change", [](frmRuleEditor &e) { e.cmdOK->click(); }},
        {"Changed, then changed back", [](frmRuleEditor &e) {
             e.actions().chkStop->setChecked(true);
             e.actions().chkStop->setChecked(false);
             e.cmdOK->click();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString opened;
        ModalScript script;
        script
            .on("frmRuleEditor",
                [&](QWidget &w) {
                    opened = editorOf(w).txtName->text();
                    c.leave(editorOf(w));
                })
            .on("frmRules", [](QWidget &w) {
                EXPECT_EQ(rulesOf(w).lvwRules->currentItem()->text(0), QStringLiteral("second"));
                rulesOf(w).cmdClose->click();
            });
        EXPECT_EQ(show(QString::number(id), script), RuleUI::Unchanged);
        EXPECT_EQ(opened, QStringLiteral("second"));
        EXPECT_EQ(row(id), before);
    }
    EXPECT_EQ(sink->callCount(), 0);
}

TEST_F(RulesWindowTest, WhatCannotBeShownGivesZeroAndItsLogLine)
{
    const int deleted = bed->addRawRule(QStringLiteral("gone"), 1, QString(), QString(), 1, 1);
    const struct {
        const char *userId;
        QString ruleId;
        QString line;
    } cases[] = {
        {"1", QStringLiteral("999"), QStringLiteral("QOVAMessageRules: Rule 999 was not found.")},
        {"1", QString::number(deleted), QStringLiteral("QOVAMessageRules: Rule %1 was not found.").arg(deleted)},
        {"1", QStringLiteral("abc"), QStringLiteral("QOVAMessageRules: Rule abc was not found.")},
        {"x1", QString(), QStringLiteral("QOVAMessageRules: Invalid user id.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ModalScript none;
        EXPECT_EQ(show(c.ruleId, none, QString::fromLatin1(c.userId)), RuleUI::Failed);
        EXPECT_TRUE(log().contains(c.line)) << log().toStdString();
    }

    // Off the GUI thread nothing is shown.
    qint16 offThread = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] { offThread = RuleUI().ShowRules(QString::number(user)); }));
    worker->start();
    worker->wait();
    EXPECT_EQ(offThread, RuleUI::Failed);
    EXPECT_TRUE(log().contains(QStringLiteral("QOVAMessageRules: The rules window can only be shown on the GUI thread.")));

    // A failure on the way writes the error block.
    db->exec(QStringLiteral("DROP TABLE SMS_RULES"));
    ModalScript broken;
    EXPECT_EQ(show(QStringLiteral("1"), broken), RuleUI::Failed);
    EXPECT_TRUE(log().contains(QStringLiteral("QOVAMessageRules: Error occured. Sub: ShowRules, Module: RuleUI")));

    // A server that does not answer.
    ASSERT_TRUE(env->setServerDatabase(QStringLiteral(
        "Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=x;UID=u;PWD=secret;PORT=1;OPTION=3")));
    ModalScript none;
    EXPECT_EQ(show(QString(), none), RuleUI::Failed);
    EXPECT_TRUE(log().contains(QStringLiteral("QOVAMessageRules: Could not connect to the server database.")));
    EXPECT_FALSE(log().contains(QStringLiteral("secret")));
    EXPECT_EQ(sink->callCount(), 0);
}

TEST_F(RulesWindowTest, MovesAndTheActiveBoxWriteAtOnce)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    const int a = bed->addRule(QStringLiteral("a"), 1, replying(QString::number(out)));
    const int b = bed->addRule(QStringLiteral("b"), 2, replying(QString::number(out)));
    const int c = bed->addRule(QStringLiteral("c"), 3, replying(QString::number(out)));
    ModalScript script;
    script.on("frmRuleEditor", [](QWidget &w) { editorOf(w).cmdCancel->click(); })
        .on("frmRules", [&](QWidget &w) {
            frmRules &r = rulesOf(w);
            EXPECT_FALSE(r.cmdMoveUp->isEnabled());
            r.cmdMoveDown->click();
            EXPECT_EQ(r.lvwRules->currentItem()->text(0), QStringLiteral("a"));
            EXPECT_EQ(r.lvwRules->indexOfTopLevelItem(r.lvwRules->currentItem()), 1);
            r.cmdMoveDown->click();
            EXPECT_FALSE(r.cmdMoveDown->isEnabled());
            r.lvwRules->topLevelItem(0)->setCheckState(frmRules::ActiveColumn, Qt::Unchecked);
            r.cmdClose->click();
        });
    EXPECT_EQ(show(QString::number(a), script), RuleUI::Changed);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(NAME ORDER BY PRIORITY) FROM SMS_RULES")).toString(),
              QStringLiteral("b,c,a"));
    EXPECT_EQ(row(b)[2], QStringLiteral("0"));
    EXPECT_EQ(row(c)[2], QStringLiteral("1"));

    // Only the Active box.
    ModalScript toggle;
    toggle.on("frmRuleEditor", [](QWidget &w) { editorOf(w).cmdCancel->click(); }).on("frmRules", [](QWidget &w) {
        rulesOf(w).lvwRules->topLevelItem(0)->setCheckState(frmRules::ActiveColumn, Qt::Checked);
        rulesOf(w).cmdClose->click();
    });
    EXPECT_EQ(show(QString::number(c), toggle), RuleUI::Changed);
    EXPECT_EQ(row(b)[2], QStringLiteral("1"));
}

TEST_F(RulesWindowTest, AFailedMoveIsShownAndLeavesTheOrder)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    const int a = bed->addRule(QStringLiteral("a"), 1, replying(QString::number(out)));
    const int b = bed->addRule(QStringLiteral("b"), 2, replying(QString::number(out)));
    db->exec(QStringLiteral("CREATE TRIGGER REFUSE_B BEFORE UPDATE ON SMS_RULES FOR EACH ROW "
                            "BEGIN IF NEW.ID = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END")
                 .arg(b));
    ModalScript script;
    script.on("frmRuleEditor", [](QWidget &w) { editorOf(w).cmdCancel->click(); }).on("frmRules", [](QWidget &w) {
        rulesOf(w).cmdMoveDown->click();
        EXPECT_EQ(rulesOf(w).lvwRules->topLevelItem(0)->text(0), QStringLiteral("a"));
        rulesOf(w).cmdClose->click();
    });
    EXPECT_EQ(show(QString::number(a), script), RuleUI::Unchanged);
    ASSERT_EQ(sink->callCount(), 1);
    EXPECT_TRUE(sink->lastCall().text.startsWith(
        QStringLiteral("QOVAMessageRules: Error occured. Sub: cmdMoveDown_Click, Module: frmRules")));
    EXPECT_TRUE(log().contains(QStringLiteral("QOVAMessageRules: Error occured. Sub: cmdMoveDown_Click, Module: frmRules")));
    EXPECT_EQ(row(a)[1], QStringLiteral("1"));
    EXPECT_EQ(row(b)[1], QStringLiteral("2"));
}

TEST_F(RulesWindowTest, AMalformedRuleIsNotOpenedButStaysUsable)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    const int broken = bed->addRawRule(QStringLiteral("hand-written"), 1, QStringLiteral("<PEOPLE><CON><ANY>1"),
                                       QStringLiteral("<REPLY>Hi;2</REPLY>"));
    bed->addRule(QStringLiteral("good"), 2, replying(QString::number(out)));
    bool opened = false;
    ModalScript script;
    script.on("frmRules", [&](QWidget &w) {
        frmRules &r = rulesOf(w);
        EXPECT_EQ(r.lvwRules->currentItem()->text(0), QStringLiteral("hand-written"));
        r.cmdMoveDown->click();
        r.lvwRules->setCurrentItem(r.lvwRules->topLevelItem(0));
        ModalScript::clickLater(r.cmdEdit); // the good rule opens
        QTimer::singleShot(0, [&] {
            if (auto *e = qobject_cast<frmRuleEditor *>(QApplication::activeModalWidget())) {
                opened = e->txtName->text() == QStringLiteral("good");
                e->cmdCancel->click();
            }
            r.cmdClose->click();
        });
    });
    EXPECT_EQ(show(QString::number(broken), script), RuleUI::Changed);
    ASSERT_GE(sink->callCount(), 1);
    EXPECT_EQ(sink->calls().first().text,
              QStringLiteral("Rule 'hand-written' cannot be opened: its stored form is not valid."));
    EXPECT_TRUE(opened);
    EXPECT_EQ(row(broken)[1], QStringLiteral("2"));
}

TEST_F(RulesWindowTest, GoneAndReceivingConnectionsAreShownAndBlockOk)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    addReceiver("Receiving", QStringLiteral("Receiver"));
    addReceiver("lower", QStringLiteral("receiver"));
    addReceiver("Unset", QVariant());
    addReceiver("Gone", QStringLiteral("Transmitter"), 1);
    const int receiver = addReceiver("In", QStringLiteral("Receiver"));
    const int deletedUser = bed->addUser(QStringLiteral("left"), 1);

    StoredRule rule;
    rule.accounts = StoredRule::Condition{false, true, false, {QString::number(out), "77"}};
    rule.distUsers = QStringList{QString::number(user), QString::number(deletedUser)};
    rule.reply = StoredRule::Reply{QStringLiteral("Thanks"), QString::number(receiver)};
    const int id = bed->addRule(QStringLiteral("stale"), 1, rule);
    const QStringList before = row(id);

    QStringList warnings;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                EXPECT_EQ(itemTexts(*e.conditions().lvwAccounts),
                          QStringList({"In", "lower", "Out+", "Receiving", "Unset", "77 (deleted)+"}));
                EXPECT_EQ(itemTexts(*e.actions().lvwUsers),
                          QStringList({"admin+", QString::number(deletedUser) + " (deleted)+"}));
                EXPECT_EQ(choices(*e.actions().cboAlertAccount), QStringList({"Out"}));
                EXPECT_EQ(choices(*e.actions().cboReplyAccount),
                          QStringList({"Out", QString::number(receiver) + " (not available)"}));
                EXPECT_EQ(e.actions().cboReplyAccount->currentIndex(), 1);

                e.cmdOK->click();
                warnings << sink->lastCall().text;
                EXPECT_EQ(e.focusWidget(), e.conditions().lvwAccounts);
                e.conditions().lvwAccounts->topLevelItem(5)->setCheckState(0, Qt::Unchecked);
                e.cmdOK->click();
                warnings << sink->lastCall().text;
                EXPECT_EQ(e.tabRule->currentWidget(), &e.actions());
                e.actions().lvwUsers->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
                e.cmdOK->click();
                warnings << sink->lastCall().text;
                EXPECT_EQ(e.focusWidget(), e.actions().cboReplyAccount);
                e.cmdCancel->click();
            })
        .on("frmRules", [](QWidget &w) { rulesOf(w).cmdClose->click(); });
    EXPECT_EQ(show(QString::number(id), script), RuleUI::Unchanged);
    EXPECT_EQ(warnings, QStringList({"Connection 77 has been deleted. Please untick it.",
                                     QStringLiteral("User %1 has been deleted. Please untick it.").arg(deletedUser),
                                     QStringLiteral("Connection %1 cannot send the reply. Please choose another "
                                                    "connection.")
                                         .arg(receiver)}));
    EXPECT_EQ(row(id), before);
}

TEST_F(RulesWindowTest, TheConditionPageEnablesWhatItsBoxesAllow)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    StoredRule rule = replying(QString::number(out));
    rule.words = StoredRule::Condition{false, false, true, {"BAL"}}; // written elsewhere: all-of as command
    const int id = bed->addRule(QStringLiteral("words"), 1, rule);
    QString query;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleConditions &c = editorOf(w).conditions();
                EXPECT_TRUE(c.chkAsCommand->isChecked());
                EXPECT_FALSE(c.chkAsCommand->isEnabled()); // changes nothing under all-of
                c.cboWordsMatch->setCurrentIndex(0);
                EXPECT_TRUE(c.chkAsCommand->isEnabled());
                c.cboWordsMatch->setCurrentIndex(1);
                EXPECT_TRUE(c.lstPeople->isEnabled());
                c.chkAllMessages->setChecked(true);
                for (QWidget *off : std::initializer_list<QWidget *>{c.chkPeople, c.lstPeople, c.chkWords, c.lstWords,
                                                                     c.chkAsCommand, c.chkDateTime, c.chkIgnoreIfService})
                    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
                c.chkAllMessages->setChecked(false);
                EXPECT_FALSE(c.dtpStartDate->isEnabled());
                EXPECT_TRUE(c.lstWords->isEnabled());
                c.chkPeople->setChecked(false);
                editorOf(w).cmdOK->click();
            })
        .on("frmRules", [](QWidget &w) { rulesOf(w).cmdClose->click(); });
    EXPECT_EQ(show(QString::number(id), script), RuleUI::Changed);
    // The stored command mark is kept.
    EXPECT_EQ(row(id)[4], QStringLiteral("<WORD><CON><ALL><ASCOMMAND>BAL;</WORD>"));
}

TEST_F(RulesWindowTest, AnEditOfARuleDeletedMeanwhileStaysOpen)
{
    const int out = bed->addAccount(QStringLiteral("Out"));
    const int id = bed->addRule(QStringLiteral("doomed"), 1, replying(QString::number(out)));
    QString warning;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                db->exec(QStringLiteral("UPDATE SMS_RULES SET DELETED = 1 WHERE ID = ?"), {id});
                e.txtName->setText(QStringLiteral("renamed"));
                e.cmdOK->click();
                warning = sink->lastCall().text;
                EXPECT_TRUE(e.isVisible());
                e.cmdCancel->click();
            })
        .on("frmRules", [](QWidget &w) {
            EXPECT_EQ(rulesOf(w).lvwRules->topLevelItemCount(), 0);
            rulesOf(w).cmdClose->click();
        });
    EXPECT_EQ(show(QString::number(id), script), RuleUI::Unchanged);
    EXPECT_EQ(warning, QStringLiteral("The rule 'renamed' has been deleted meanwhile and cannot be saved."));
    EXPECT_EQ(row(id)[0], QStringLiteral("doomed"));
}

TEST_F(RulesWindowTest, Screenshots)
{
    const int out = bed->addAccount(QStringLiteral("SMPP Gateway"));
    bed->addAccount(QStringLiteral("GSM Modem 1"));
    addReceiver("Inbound short code", QStringLiteral("Receiver"));
    const int sales = bed->addUser(QStringLiteral("sales"));
    bed->addUser(QStringLiteral("support"));

    StoredRule balance;
    balance.ignoreIfService = true;
    balance.people = StoredRule::Condition{false, true, false, {"+4477001", "INFO"}};
    balance.accounts = StoredRule::Condition{false, true, false, {QString::number(out)}};
    balance.words = StoredRule::Condition{false, true, true, {"BAL", "BALANCE"}};
    balance.dateWindow = StoredRule::DateWindow{QDateTime(QDate(2024, 1, 1), QTime(9, 0)),
                                                QDateTime(QDate(2024, 12, 31), QTime(17, 0))};
    balance.distUsers = QStringList{QString::number(sales)};
    balance.reply = StoredRule::Reply{QStringLiteral("Thank you, your request is being processed."), QString::number(out)};
    balance.alert = StoredRule::Alert{QStringLiteral("From @@SENDER@@: @@SMS@@"), QString::number(out), {"222", "+44333"}};
    balance.ignoreFurtherRules = true;
    const int id = bed->addRule(QStringLiteral("Balance requests"), 1, balance);
    bed->addRule(QStringLiteral("Forward everything to support"), 2, replying(QString::number(out)), 0);
    bed->addRule(QStringLiteral("Night alerts"), 3, replying(QString::number(out)));

    QStringList files;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                files << saveScreenshot(e, QStringLiteral("frmRuleEditor-conditions"));
                e.tabRule->setCurrentIndex(1);
                files << saveScreenshot(e, QStringLiteral("frmRuleEditor-actions"));
                e.cmdCancel->click();
            })
        .on("frmRules", [&](QWidget &w) {
            files << saveScreenshot(w, QStringLiteral("frmRules"));
            rulesOf(w).cmdClose->click();
        });
    EXPECT_EQ(show(QString::number(id), script), RuleUI::Unchanged);
    ASSERT_EQ(files.size(), 3);
    for (const QString &file : files)
        EXPECT_FALSE(file.isEmpty());
}

// The address book's own picker, driven as an operator would: a contact, a
// contact numbered "12 34" and a group of two (one member chosen already)
// from the shared folder, then an ERP contact.
class RulesAddressBookTest : public RulesWindowTest
{
protected:
    void SetUp() override
    {
        RulesWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        clsMain::registerClass();
        const auto insert = [this](const QString &sql, const QVariantList &values) {
            return db->exec(sql, values).lastInsertId().toInt();
        };
        customers = insert(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME, PARENTFOLDERID, USER_ID, "
                                          "REMOTE_CONTACTS_CATEGORY) VALUES ('R', 'ORVANTE_CUSTOMER', 0, 0, 'CUSTOMER')"),
                           {});
        const QString contact = QStringLiteral("INSERT INTO SMS_ABCONTACTS (USER_ID, FOLDER_ID, FNAME, LNAME, MOBILENO) "
                                               "VALUES (0, 0, ?, ?, ?)");
        const int anna = insert(contact, {"Anna", "Archer", "447700900001"});
        const int bob = insert(contact, {"Bob", "Brown", "447700900002"});
        insert(contact, {"Odd", "Number", "12 34"});
        const int pair = insert(QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID, USER_ID) VALUES ('Pair', 0, 0)"), {});
        for (int member : {bob, anna})
            db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_TYPE, CONTACT_ID) VALUES (?, 'S', ?)"),
                     {pair, QString::number(member)});
        out = bed->addAccount(QStringLiteral("Out"));
    }
    void TearDown() override
    {
        ComRegistry::unregisterClass(QString::fromLatin1(clsMain::ProgID));
        RulesWindowTest::TearDown();
    }

    static void open(frmSelectRecipients &picker, const QString &key)
    {
        auto *tree = picker.findChild<QTreeWidget *>(QStringLiteral("tvwFolders"));
        ASSERT_NE(tree, nullptr);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                tree->setCurrentItem(*it);
        }
        ASSERT_EQ(tree->currentItem()->data(0, Qt::UserRole).toString(), key);
        picker.browser().waitForListing();
    }

    static void choose(frmSelectRecipients &picker, const QStringList &names)
    {
        auto *grid = picker.findChild<QTableView *>(QStringLiteral("vsfContacts"));
        ASSERT_NE(grid, nullptr);
        grid->clearSelection();
        int found = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (names.contains(grid->model()->index(row, 2).data().toString().simplified())) {
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                ++found;
            }
        }
        ASSERT_EQ(found, names.size());
        picker.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
    }

    int customers = 0;
    int out = 0;
};

TEST_F(RulesAddressBookTest, TheChosenContactsGiveTheirUsableNumbersOnce)
{
    QStringList numbers;
    QStringList senders;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                e.actions().chkAlert->setChecked(true);
                e.actions().txtAlertNumber->setText(QStringLiteral("919800000101"));
                e.actions().cmdAlertAdd->click();
                ModalScript::clickLater(e.actions().cmdAlertBook);
            })
        .on("frmSelectRecipients",
            [&](QWidget &w) {
                auto &picker = static_cast<frmSelectRecipients &>(w);
                open(picker, QStringLiteral("SHARED"));
                choose(picker, {"Anna Archer", "Odd Number", "Pair"});
                open(picker, QStringLiteral("RFLD%1").arg(customers));
                choose(picker, {"Asha Verma", "Bruno Silva"});
                picker.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            })
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                numbers = RuleControls::entries(*e.actions().lstAlertNumbers);
                e.conditions().chkPeople->setChecked(true);
                ModalScript::clickLater(e.conditions().cmdPeopleBook);
            })
        .on("frmSelectRecipients",
            [&](QWidget &w) {
                auto &picker = static_cast<frmSelectRecipients &>(w);
                open(picker, QStringLiteral("SHARED"));
                choose(picker, {"Odd Number"});
                picker.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            })
        .on("frmRuleEditor",
            [&](QWidget &w) {
                senders = RuleControls::entries(*editorOf(w).conditions().lstPeople);
                editorOf(w).cmdCancel->click();
            })
        .on("frmRules", [](QWidget &w) { rulesOf(w).cmdClose->click(); });
    EXPECT_EQ(show(QString(), script), RuleUI::Unchanged);
    EXPECT_EQ(numbers, QStringList({"919800000101", "447700900001", "447700900002", "919800000102"}));
    EXPECT_EQ(sink->texts(), QStringList({"These recipients have no usable mobile number and were not added: Odd Number"}));
    EXPECT_EQ(senders, QStringList({"12 34"}));
}

TEST_F(RulesAddressBookTest, AnAddressBookThatCannotLoadAddsNothing)
{
    QStringList numbers;
    ModalScript script;
    script
        .on("frmRuleEditor",
            [&](QWidget &w) {
                frmRuleEditor &e = editorOf(w);
                e.actions().chkAlert->setChecked(true);
                // Init connects afresh, with the settings as they stand now.
                ASSERT_TRUE(env->setServerDatabase(QStringLiteral(
                    "Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=x;UID=u;PWD=p;PORT=1;OPTION=3")));
                e.actions().cmdAlertBook->click();
                ComRegistry::unregisterClass(QString::fromLatin1(clsMain::ProgID));
                e.actions().cmdAlertBook->click();
                numbers = RuleControls::entries(*e.actions().lstAlertNumbers);
                e.cmdCancel->click();
            })
        .on("frmRules", [](QWidget &w) { rulesOf(w).cmdClose->click(); });
    EXPECT_EQ(show(QString(), script), RuleUI::Unchanged);
    EXPECT_EQ(numbers, QStringList());
    EXPECT_EQ(sink->texts(), QStringList(2, "The address book could not be loaded. Please see the server log file for detail."));
    EXPECT_TRUE(log().contains(QStringLiteral("QOVAMessageRules: The address book could not be created: ")));
}

} // namespace
