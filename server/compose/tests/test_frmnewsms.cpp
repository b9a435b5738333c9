#include "ComposerFixture.h"

#include "server/compose/ComposeWindows.h"
#include "server/compose/LongMessageChoice.h"
#include "server/compose/frmMessage.h"
#include "server/compose/frmNewSms.h"
#include "server/console/ConsoleWindows.h"
#include "platform/sink/QtMessageSink.h"
#include "testing/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString cyrillic = QString::fromUtf8("\xD0\x96");
const QString euro = QString::fromUtf8("\xE2\x82\xAC");

// The templates component as the composer reaches it, by member names.
class TemplatesDouble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedTemplate READ SelectedTemplate)

public:
    QString next;
    int loads = 0;
    QString SelectedTemplate() const { return m_selected; }
    Q_INVOKABLE short LoadTemplates(int, short loadFor)
    {
        ++loads;
        EXPECT_EQ(loadFor, 0);
        m_selected = next;
        return 1;
    }

private:
    QString m_selected;
};

// Answers the long-or-split dialog once it is open.
void answerLongOrSplit(bool longMessage, bool ok)
{
    QTimer::singleShot(0, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<frmMessage *>(w); dialog && dialog->isVisible()) {
                (longMessage ? dialog->OptLong : dialog->OptSplit)->setChecked(true);
                (ok ? dialog->cmdSend : dialog->cmdCancel)->click();
                return;
            }
        }
        ADD_FAILURE() << "no long-or-split dialog open";
    });
}

QStringList keys(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}

} // namespace

class NewSmsTest : public ComposerFixture
{
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LongMessageChoice::reset();
    }

    void TearDown() override
    {
        m_window.reset();
        ComposerFixture::TearDown();
    }

    frmNewSms &open(const QString &sendTo = QString())
    {
        m_window = std::make_unique<frmNewSms>();
        m_window->setSendTo(sendTo);
        EXPECT_TRUE(m_window->Form_Load());
        m_window->show();
        m_window->waitForContacts();
        return *m_window;
    }

    void addNumbers(frmNewSms &w, const QStringList &numbers)
    {
        for (const QString &n : numbers) {
            w.txtMobileNumber->setText(n);
            w.cmdAdd_Click();
        }
    }

    std::unique_ptr<frmNewSms> m_window;
};

TEST_F(NewSmsTest, ReceiverOnlyUsersGetTheNoRightsBoxAndNoWindow)
{
    addAccount(QStringLiteral("In"), QStringLiteral("S"), 1, {}, QStringLiteral("Receiver"));
    addAccount(QStringLiteral("In2"), QStringLiteral("S"), 1, {}, QStringLiteral("rECEIVER"));
    frmNewSms window;
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("You do not have required rights to send any messages. Please note that you should have "
                             "message sending rights in at least one 'Transmitter' or 'Transceiver' type of account "
                             "defined in the ORVANTE Notification Server to be able to send messages. \nPlease talk to "
                             "your Administrator for required rights."));
}

TEST_F(NewSmsTest, ConnectionsGiveTheirLimitsSenderAndStateWords)
{
    const int smpp = addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1, 140);
    addAccount(QStringLiteral("Https"), QStringLiteral("H"), 0);
    addAccount(QStringLiteral("Modem"), QStringLiteral("P"), 2, {}, QStringLiteral("Transmitter"));
    addAccount(QStringLiteral("Odd"), QStringLiteral("S"), 7);
    db().exec(QStringLiteral("UPDATE SMS_ACCOUNT SET DEST_ADDR_TON = 9, DEST_ADDR_NPI = 16 WHERE NAME = 'Https'"));
    frmNewSms &w = open();

    ASSERT_EQ(w.cboAccount->count(), 4);
    EXPECT_EQ(w.cboAccount->itemText(0), QStringLiteral("Gateway   - [Running]"));
    EXPECT_EQ(w.cboAccount->itemText(1), QStringLiteral("Https   - [Stopped]"));
    EXPECT_EQ(w.cboAccount->itemText(2), QStringLiteral("Modem   - [Error]"));
    EXPECT_EQ(w.cboAccount->itemText(3), QStringLiteral("Odd   - []"));
    EXPECT_EQ(w.cboAccount->itemData(0).toInt(), smpp);
    EXPECT_EQ(w.lblmaxChars->text(), QStringLiteral("140"));
    EXPECT_EQ(w.txtSenderAddress->text(), QStringLiteral("ORVANTE"));
    EXPECT_EQ(w.cboDestTON->currentText(), QStringLiteral("tonInternational"));

    // "H" after "S" keeps the SMPP sender; a TON not in the list selects the first item.
    w.cboAccount->setCurrentIndex(1);
    emit w.cboAccount->activated(1);
    EXPECT_EQ(w.txtSenderAddress->text(), QStringLiteral("ORVANTE"));
    EXPECT_EQ(w.lblmaxChars->text(), QStringLiteral("160"));
    EXPECT_EQ(w.cboDestTON->currentIndex(), 0);
    EXPECT_EQ(w.cboDestNPI->currentText(), QStringLiteral("npiERMES"));
    EXPECT_TRUE(w.chkDeliveryAckReqd->isEnabled());

    w.chkDeliveryAckReqd->setChecked(true);
    w.cboAccount->setCurrentIndex(2);
    emit w.cboAccount->activated(2);
    EXPECT_EQ(w.txtSenderAddress->text(), QString());
    EXPECT_FALSE(w.chkDeliveryAckReqd->isChecked());
    EXPECT_FALSE(w.chkDeliveryAckReqd->isEnabled());

    EXPECT_EQ(w.GetAccountInfo(1, 1), QStringLiteral("S"));
    EXPECT_EQ(w.GetAccountInfo(1, 6), QString());
    EXPECT_EQ(w.GetAccountInfo(0, 1), QString());
    EXPECT_EQ(w.GetAccountInfo(5, 1), QString());
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(w.GetAccountInfo(6, 1), QString());
    EXPECT_EQ(m_sink->texts(),
              QStringList{QStringLiteral("Error occurred while retrieving Account Information. Sub : GetAccountInfo()")});
    EXPECT_FALSE(w.FromTime->isEnabled());
    w.FromDate->setChecked(true);
    EXPECT_TRUE(w.FromTime->isEnabled());
    EXPECT_EQ(w.FromDateValue->date(), QDate::currentDate());
}

TEST_F(NewSmsTest, ShrinkingOptionsAskAndOkCutsCancelReverts)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    frmNewSms &w = open();
    w.txtMessage->setPlainText(QString(100, u'a'));

    m_sink->enqueueResult(MessageSink::Cancel);
    w.chkFlash->setChecked(true);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Message contains more characters than this setting allows.\n"
                                                      "Click 'OK' to remove the excess characters  or 'CANCEL' to "
                                                      "revert the setting."));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::OkCancel | MessageSink::DefaultButton2);
    EXPECT_FALSE(w.chkFlash->isChecked());
    EXPECT_EQ(w.maxChars(), 160);

    m_sink->enqueueResult(MessageSink::Ok);
    w.chkFlash->setChecked(true);
    EXPECT_EQ(w.txtMessage->toPlainText(), QString(70, u'a'));
    EXPECT_EQ(w.lblCurrChars->text(), QStringLiteral("70"));
    w.chkFlash->setChecked(false);

    w.chkLongMessage->setChecked(true);
    w.txtMessage->setPlainText(QString(300, u'b'));
    m_sink->enqueueResult(MessageSink::Cancel);
    w.chkLongMessage->setChecked(false);
    EXPECT_TRUE(w.chkLongMessage->isChecked());
    EXPECT_EQ(w.maxChars(), 450);
    EXPECT_EQ(m_sink->callCount(), 3);
}

TEST_F(NewSmsTest, DetectionTurnsUnicodeOnAndACancelledPromptDoesNotLoop)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    frmNewSms &w = open();

    w.txtMessage->setPlainText(euro + QStringLiteral("5"));
    EXPECT_TRUE(w.chkUnicode->isChecked());
    EXPECT_EQ(w.maxChars(), 70);
    w.chkLongMessage->setChecked(true);
    EXPECT_EQ(w.maxChars(), 196);
    w.txtMessage->setPlainText(QStringLiteral("5"));
    EXPECT_TRUE(w.chkUnicode->isChecked());
    EXPECT_EQ(m_sink->callCount(), 0);

    // A pasted Cyrillic text of 100: the prompt, Cancel, and no second prompt.
    m_window.reset();
    frmNewSms &v = open();
    v.txtMessage->setFocus();
    m_sink->enqueueResult(MessageSink::Cancel);
    v.txtMessage->insertPlainText(cyrillic.repeated(100));
    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_FALSE(v.chkUnicode->isChecked());
    EXPECT_EQ(v.txtMessage->toPlainText().size(), 100);
    QTest::keyClicks(v.txtMessage, QStringLiteral("x"));
    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(v.lblCurrChars->text(), QStringLiteral("101"));
    // After a text that needs no Unicode, detection works again.
    v.txtMessage->setPlainText(QStringLiteral("plain"));
    v.txtMessage->setPlainText(cyrillic);
    EXPECT_TRUE(v.chkUnicode->isChecked());
}

TEST_F(NewSmsTest, TypingAndPastingBeyondTheLimitKeepOnlyWhatFits)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1, 10);
    frmNewSms &w = open();
    w.txtMessage->setFocus();
    QTest::keyClicks(w.txtMessage, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(w.txtMessage->toPlainText(), QStringLiteral("abcdefghij"));

    w.txtMessage->setPlainText(QStringLiteral("abcd"));
    QTextCursor cursor = w.txtMessage->textCursor();
    cursor.setPosition(2);
    w.txtMessage->setTextCursor(cursor);
    w.txtMessage->insertPlainText(QStringLiteral("123456789"));
    EXPECT_EQ(w.txtMessage->toPlainText(), QStringLiteral("ab123456cd"));
    EXPECT_EQ(w.txtMessage->textCursor().position(), 8);
}

TEST_F(NewSmsTest, RecipientsFromSendToTypedNumbersAndKeys)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    for (const QString &sendTo : {QString(), QStringLiteral("abc")}) {
        frmNewSms &w = open(sendTo);
        EXPECT_EQ(w.lvwTo->topLevelItemCount(), 0) << sendTo.toStdString();
    }
    frmNewSms &w = open(QStringLiteral("12345"));
    EXPECT_EQ(keys(*w.lvwTo), QStringList{QStringLiteral("REC1")});
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(1), QStringLiteral("12345"));

    addNumbers(w, {QStringLiteral(" 222 "), QStringLiteral("222"), QStringLiteral("1.5")});
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Please enter a numeric mobile number.")});
    EXPECT_EQ(w.txtMobileNumber->text(), QStringLiteral("1.5"));
    QStringList sorted = keys(*w.lvwTo);
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("REC1"), QStringLiteral("REC2"), QStringLiteral("REC3")}));

    // Remove with no current entry removes nothing; removed keys are not reused.
    w.lvwTo->setCurrentItem(nullptr);
    w.cmdRemove_Click();
    EXPECT_EQ(w.lvwTo->topLevelItemCount(), 3);
    w.lvwTo->setCurrentItem(w.lvwTo->topLevelItem(0));
    w.lvwTo->topLevelItem(0)->setSelected(true);
    QTest::keyClick(w.lvwTo, Qt::Key_Delete);
    EXPECT_EQ(w.lvwTo->topLevelItemCount(), 2);
    w.cmdRemoveAll_Click();
    addNumbers(w, {QStringLiteral("333")});
    EXPECT_EQ(keys(*w.lvwTo), QStringList{QStringLiteral("REC4")});

    // The typed-number box drops the decimal point and letters.
    w.txtMobileNumber->clear();
    w.txtMobileNumber->setFocus();
    QTest::keyClicks(w.txtMobileNumber, QStringLiteral("12.a3"));
    EXPECT_EQ(w.txtMobileNumber->text(), QStringLiteral("123"));
    // and every editing key works in it
    QTest::keyClick(w.txtMobileNumber, Qt::Key_Home);
    QTest::keyClick(w.txtMobileNumber, Qt::Key_Delete);
    QTest::keyClick(w.txtMobileNumber, Qt::Key_End);
    QTest::keyClick(w.txtMobileNumber, Qt::Key_Left);
    QTest::keyClicks(w.txtMobileNumber, QStringLiteral("9"));
    EXPECT_EQ(w.txtMobileNumber->text(), QStringLiteral("293"));
    QTest::keyClick(w.txtMobileNumber, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.txtMobileNumber, QStringLiteral("45"));
    EXPECT_EQ(w.txtMobileNumber->text(), QStringLiteral("45"));
}

TEST_F(NewSmsTest, TreeGridFindAndSelect)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    const int folder = addFolder(QStringLiteral("S"), QStringLiteral("Staff"));
    addFolder(QStringLiteral("R"), QStringLiteral("Customers"), QStringLiteral("CUST"));
    addFolder(QStringLiteral("L"), QStringLiteral("Local"));
    addContact(QStringLiteral("Zed"), QStringLiteral("1000"), QStringLiteral("49"));
    addContact(QStringLiteral("anna"), QStringLiteral("1001"));
    addContact(QStringLiteral("Bert"), QStringLiteral("1002"), QVariant(), folder);
    addGroup(QStringLiteral("Team"));
    addGroup(QStringLiteral("Staff group"), folder);
    addGroup(QStringLiteral("Orphan"), 999);
    frmNewSms &w = open();

    QTreeWidgetItem *root = w.tvwContacts->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Shared Contacts"));
    QStringList children;
    for (int i = 0; i < root->childCount(); ++i)
        children << root->child(i)->data(0, Qt::UserRole).toString().left(4) + root->child(i)->text(0);
    // the orphan group is placed under the root and the rest is still built
    EXPECT_EQ(children, (QStringList{QStringLiteral("SFLDStaff"), QStringLiteral("RFLDCustomers"),
                                     QStringLiteral("SHGRTeam"), QStringLiteral("SHGROrphan")}));
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("Staff group"));
    EXPECT_EQ(m_sink->callCount(), 0);

    // The load filled the root's rows, sorted by name; the stored key was emptied.
    EXPECT_EQ(w.contactLoads(), 1);
    EXPECT_EQ(w.loadedNodeKey(), QString());
    ASSERT_EQ(w.contacts().rowCount(), 3);
    EXPECT_EQ(w.contacts().text(0, 2), QStringLiteral("anna"));
    EXPECT_EQ(w.contacts().text(2, 2), QStringLiteral("Zed"));
    EXPECT_EQ(w.contacts().text(2, 6), QStringLiteral("49 1000"));
    EXPECT_TRUE(w.vsfFrom->isColumnHidden(0));
    EXPECT_FALSE(w.vsfFrom->isColumnHidden(2));

    w.tvwContacts_NodeClick(root);
    w.waitForContacts();
    EXPECT_EQ(w.contactLoads(), 2);
    w.tvwContacts_NodeClick(root);
    EXPECT_EQ(w.contactLoads(), 2);

    w.txtFind->setText(QStringLiteral("ZE"));
    EXPECT_EQ(w.vsfFrom->selectionModel()->selectedRows().value(0).row(), 2);
    w.txtFind->setText(QStringLiteral("nobody"));
    EXPECT_EQ(w.vsfFrom->selectionModel()->selectedRows().value(0).row(), 2);

    w.chkCountryCode->setChecked(true);
    w.cmdSelect_Click();
    w.cmdSelect_Click();
    ASSERT_EQ(w.lvwTo->topLevelItemCount(), 2);
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(3), QStringLiteral("49 1000"));
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(1), QStringLiteral("1000"));
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(2), QStringLiteral("49"));
    w.cmdSelectAll_Click();
    EXPECT_EQ(w.lvwTo->topLevelItemCount(), 5);
    QStringList numbers;
    for (int i = 0; i < w.lvwTo->topLevelItemCount(); ++i)
        numbers << w.lvwTo->topLevelItem(i)->text(1);
    EXPECT_TRUE(numbers.contains(QStringLiteral("SGR1")));
}

TEST_F(NewSmsTest, TemplatesReplaceTheSelection)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    frmNewSms &w = open();
    w.txtMessage->setPlainText(QStringLiteral("Hello NAME!"));
    w.cmdLoadTemplates_Click();
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Initialization routine for the DLL has not been done.")});

    auto templates = std::make_shared<TemplatesDouble>();
    RuntimeState::instance().Templates = templates;
    QTextCursor cursor = w.txtMessage->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    w.txtMessage->setTextCursor(cursor);
    templates->next = QString();
    w.cmdLoadTemplates_Click();
    EXPECT_EQ(w.txtMessage->toPlainText(), QStringLiteral("Hello NAME!"));
    templates->next = QStringLiteral("World");
    w.cmdLoadTemplates_Click();
    EXPECT_EQ(w.txtMessage->toPlainText(), QStringLiteral("Hello World!"));
    EXPECT_EQ(templates->loads, 2);
}

TEST_F(NewSmsTest, SendSplitsOrSendsLongAndClosesTheWindow)
{
    // A text written for a wider connection stays when a narrower one is chosen.
    addAccount(QStringLiteral("Wide"), QStringLiteral("S"), 1, 400);
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1, 160);
    const auto narrow = [](frmNewSms &w) {
        w.cboAccount->setCurrentIndex(1);
        emit w.cboAccount->activated(1);
    };
    struct Case { bool longBox; bool dialogLong; QList<int> lengths; };
    for (const Case &c : {Case{false, false, {160, 160, 30, 160, 160, 30}}, Case{false, true, {350, 350}},
                          Case{true, false, {350, 350}}}) {
        db().exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL"));
        frmNewSms &w = open();
        addNumbers(w, {QStringLiteral("111"), QStringLiteral("222")});
        w.chkLongMessage->setChecked(c.longBox);
        w.txtMessage->setPlainText(QString(350, u'a'));
        narrow(w);
        if (!c.longBox)
            answerLongOrSplit(c.dialogLong, true);
        w.cmdSend_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        QList<int> lengths;
        for (const auto &row : queued())
            lengths << int(row.second.size());
        EXPECT_EQ(lengths, c.lengths) << c.longBox << c.dialogLong;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE `UNICODE` = 0 AND FLASH = 0 "
                                             "AND SCHEDULED_DATE IS NULL AND SCHEDULED_TIME IS NULL")).toInt(),
                  c.lengths.size());
    }
    EXPECT_TRUE(LongMessageChoice::instance().longMessage);

    // The dialog offers the last confirmed choice; Cancel writes nothing and keeps the window.
    db().exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL"));
    frmNewSms &w = open();
    addNumbers(w, {QStringLiteral("111")});
    w.txtMessage->setPlainText(QString(200, u'a'));
    narrow(w);
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<frmMessage *>(top); dialog && dialog->isVisible()) {
                EXPECT_TRUE(dialog->OptLong->isChecked());
                dialog->close();
            }
    });
    w.cmdSend_Click();
    EXPECT_EQ(queuedCount(), 0);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.txtMessage->toPlainText().size(), 200);
}

TEST_F(NewSmsTest, SendChecksScheduleAndUnicodeFlag)
{
    addAccount(QStringLiteral("Stopped"), QStringLiteral("S"), 0);
    frmNewSms &w = open();
    w.txtSenderAddress->setText(QString(12, u'A'));
    w.cmdSend_Click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Alpha Numeric Sender Address cannot contain more than 11 characters."));
    w.txtSenderAddress->setText(QString(11, u'A'));

    m_sink->enqueueResult(MessageSink::No);
    w.cmdSend_Click();
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::YesNo | MessageSink::DefaultButton2);
    m_sink->enqueueResult(MessageSink::Yes);
    w.cmdSend_Click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("No Recipient has been selected."));

    addNumbers(w, {QStringLiteral("111")});
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Cancel});
    w.cmdSend_Click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("This message contains no body. Select OK to send anyway."));
    EXPECT_EQ(queuedCount(), 0);
    w.txtMessage->setPlainText(QString::fromUtf8("Hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
    w.FromDate->setChecked(true);
    w.FromDateValue->setDate(QDate(2031, 2, 3));
    w.FromTime->setTime(QTime(21, 5, 6));
    m_sink->enqueueResult(MessageSink::Yes);
    w.cmdSend_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QSqlQuery q = db().exec(QStringLiteral("SELECT MESSAGE_TEXT, `UNICODE`, SCHEDULED_DATE, SCHEDULED_TIME, "
                                           "SENDER_ADDRESS FROM SMS_MESSAGE_POOL"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("Hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toDate(), QDate(2031, 2, 3));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("21:05:06"));
    EXPECT_EQ(q.value(4).toString(), QString(11, u'A'));
    EXPECT_FALSE(q.next());
}

TEST_F(NewSmsTest, RecipientsWithoutAValidNumberAreSentToAndNamedInOneBoxAfterTheSend)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    addContact(QStringLiteral("NoNumber"), QVariant());
    const int letters = addContact(QStringLiteral("Letters"), QStringLiteral("12ab"), QVariant(), 77);
    const int long25 = addContact(QStringLiteral("TooLong"), QString(25, u'9'), QVariant(), 77);
    const int group = addGroup(QStringLiteral("Team"));
    addMember(group, QString::number(letters), QStringLiteral("S"));
    addMember(group, QString::number(long25), QStringLiteral("S"));
    frmNewSms &w = open();
    addNumbers(w, {QStringLiteral("111")});
    w.cmdSelectAll_Click(); // NoNumber and the group
    ASSERT_EQ(w.lvwTo->topLevelItemCount(), 3);
    w.txtMessage->setPlainText(QStringLiteral("hello"));

    // The box as the program shows it, looked at while it is open.
    MessageSink::setInstance(std::make_shared<QtMessageSink>());
    QString shown;
    int queuedWhileShown = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box after the send";
            return;
        }
        shown = box->text();
        queuedWhileShown = queuedCount();
        saveScreenshot(*box, QStringLiteral("frmNewSms-after-send"));
        box->accept();
    });
    w.cmdSend_Click();
    MessageSink::setInstance(m_sink);

    EXPECT_EQ(shown, QStringLiteral("These recipients have no valid mobile number, so their messages will fail: "
                                    "NoNumber (), Letters (12ab).\r\n\r\nThese recipients' numbers are too long to "
                                    "be stored, so no message was queued for them: TooLong (")
                         + QString(25, u'9') + QStringLiteral(")."));
    EXPECT_EQ(queuedWhileShown, 3) << "the box comes after the rows are written";
    QStringList numbers;
    for (const auto &row : queued())
        numbers << row.first;
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("111"), QString(), QStringLiteral("12ab")}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(NewSmsTest, EmptyTextConfirmedGivesOneBlankRowPerRecipient)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    frmNewSms &w = open();
    addNumbers(w, {QStringLiteral("111"), QStringLiteral("222")});
    m_sink->enqueueResult(MessageSink::Ok);
    w.cmdSend_Click();
    EXPECT_EQ(queued(), (QList<QPair<QString, QString>>{{QStringLiteral("111"), QStringLiteral(" ")},
                                                        {QStringLiteral("222"), QStringLiteral(" ")}}));
}

TEST_F(NewSmsTest, HeaderClicksReverseTheOrder)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    addContact(QStringLiteral("Anna"), QStringLiteral("3"));
    addContact(QStringLiteral("Bert"), QStringLiteral("1"));
    frmNewSms &w = open();
    addNumbers(w, {QStringLiteral("5"), QStringLiteral("7")});
    // The list: every click reverses the one order, whichever column it hits.
    w.lvwTo_ColumnClick(0);
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(0), QStringLiteral("7"));
    w.lvwTo_ColumnClick(3);
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(3), QStringLiteral("5"));
    w.lvwTo_ColumnClick(3);
    EXPECT_EQ(w.lvwTo->topLevelItem(0)->text(3), QStringLiteral("7"));

    // The grid: a second click on the sorted column reverses it.
    ASSERT_EQ(w.contacts().rowCount(), 2);
    EXPECT_EQ(w.contacts().text(0, 2), QStringLiteral("Anna"));
    emit w.vsfFrom->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(w.contacts().text(0, 2), QStringLiteral("Bert"));
    emit w.vsfFrom->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(w.contacts().text(0, 6), QStringLiteral("1"));
    EXPECT_EQ(w.vsfFrom->horizontalHeader()->sortIndicatorSection(), 6);
}

TEST_F(NewSmsTest, TheConsoleOpensItByNameWithSendTo)
{
    struct NoRefresh : ConsoleRefresh {
        void Load_Treeview() override {}
        void Load_ListView(const QString &, const QString &) override {}
        void ProcessNodeClick(const QString &) override {}
        void selectNode(const QString &) override {}
    } console;
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    ComposeWindows::install();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<frmNewSms *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("New SMS"));
        EXPECT_EQ(keys(*w->lvwTo), QStringList{QStringLiteral("REC1")});
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(ConsoleWindows::showModal(QStringLiteral("frmNewSms"), {{"SendTo", QStringLiteral("12345")}}, console));
    EXPECT_TRUE(seen);
    EXPECT_EQ(queuedCount(), 0);
    ConsoleWindows::unregisterWindow(QStringLiteral("frmNewSms"));
}

TEST_F(NewSmsTest, Screenshot)
{
    addAccount(QStringLiteral("SMPP Gateway"), QStringLiteral("S"), 1);
    const int folder = addFolder(QStringLiteral("S"), QStringLiteral("Sales team"));
    addFolder(QStringLiteral("R"), QStringLiteral("ERP customers"), QStringLiteral("CUST"));
    addContact(QStringLiteral("Anna Schmidt"), QStringLiteral("1701234567"), QStringLiteral("49"));
    addContact(QStringLiteral("Bruno Costa"), QStringLiteral("912345678"), QStringLiteral("351"));
    addContact(QStringLiteral("Chen Wei"), QStringLiteral("13812345678"));
    addContact(QStringLiteral("Dana Levi"), QStringLiteral("541234567"), QVariant(), folder);
    addGroup(QStringLiteral("Night shift"));
    frmNewSms &w = open();
    w.vsfFrom->selectRow(1);
    w.cmdSelect_Click();
    w.vsfFrom->selectRow(0);
    w.cmdSelect_Click();
    addNumbers(w, {QStringLiteral("4915112345678")});
    w.txtMessage->setPlainText(QStringLiteral("The quarterly meeting moves to Thursday 10:00 in room 4."));
    QApplication::processEvents();
    // The recipients' names and numbers are not cut.
    const QAbstractItemView &list = *w.lvwTo;
    for (int c : {0, 3})
        EXPECT_GE(w.lvwTo->columnWidth(c), list.sizeHintForColumn(c)) << c;
    const QAbstractItemView &grid = *w.vsfFrom;
    for (int c : {2, 6})
        EXPECT_GE(w.vsfFrom->columnWidth(c), grid.sizeHintForColumn(c)) << c;
    EXPECT_FALSE(saveScreenshot(w, QStringLiteral("frmNewSms")).isEmpty());
}

#include "test_frmnewsms.moc"
