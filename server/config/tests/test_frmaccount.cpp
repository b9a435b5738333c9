#include "EditorFixture.h"

#include "server/config/frmAccount.h"
#include "server/runtime/DefaultRecords.h"
#include "testing/Screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

class AccountEditorTest : public EditorFixture
{
protected:
    std::unique_ptr<frmAccount> open(const QString &accountId = QString())
    {
        auto w = std::make_unique<frmAccount>(console);
        w->setProperty("AccountID", accountId);
        w->show();
        return w;
    }
    qint32 insertSmpp(const QString &name, int state = 0)
    {
        db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STATE, StartMode, NO_OF_TRY, BIND_MODE, "
                                 "SMSC_IP, SMSC_PORT, SYSTEM_ID, PASSWORD, SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, "
                                 "ADDR_NPI, SOURCE_ADDR, MESSAGE_LENGTH, BIND_TIMEOUT, DATAPOLL_INTERVAL, "
                                 "ENQUIRELINK_INTERVAL, RETRY_COUNT, RETRY_INTERVAL, MAX_MESSAGES, LOGGING, "
                                 "USE_PAYLOAD_TLV, DEST_ADDR_TON, DEST_ADDR_NPI) VALUES (?, 'S', ?, 'A', 3, "
                                 "'Transceiver', '10.0.0.5', 2775, 'esme', 'pw', 'ESME', '3.4', 5, 0, 'ORV', 160, 15, "
                                 "10, 60, 15, 10, 3, 1, 0, 1, 16)"),
                  {name, state});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    }
};

} // namespace

TEST_F(AccountEditorTest, ANewConnectionWithTheInitialValuesIsAnSmppRowGrantedToSystemOnly)
{
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN) VALUES (2, 'alice', 'Alice', 1)"));
    onNode(QStringLiteral("AC"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Connection"));
    EXPECT_EQ(w->fraTypeSettings->currentWidget(), static_cast<QWidget *>(w->fraSMPPSettings));
    EXPECT_EQ(w->txtSMSCIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(keys(*w->lvwUsers), QStringList{QStringLiteral("US2")}) << "SYSTEM is never listed";
    type(*w, "txtName", QStringLiteral("O'Brien link"));
    type(*w, "txtUserName", QStringLiteral("esme"));
    type(*w, "txtSourceAddr", QStringLiteral("12345"));
    saveScreenshot(*w, QStringLiteral("frmAccount"));
    click(*w, "cmdOK");

    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    QSqlQuery row = db().exec(QStringLiteral("SELECT ID, NAME, TYPE, StartMode, MESSAGE_LENGTH, USE_PAYLOAD_TLV, "
                                             "SMSC_IP, ADDR_TON, DEST_ADDR_TON, DEST_ADDR_NPI, PORTNAME FROM SMS_ACCOUNT"));
    ASSERT_TRUE(row.next());
    const int id = row.value(0).toInt();
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("O'Brien link"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("S"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("A"));
    EXPECT_EQ(row.value(4).toInt(), 160);
    EXPECT_EQ(row.value(5).toInt(), 0);
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row.value(7).toInt(), 0);
    EXPECT_EQ(row.value(8).toInt(), 1);
    EXPECT_EQ(row.value(9).toInt(), 1);
    EXPECT_TRUE(row.value(10).isNull()) << "only the chosen type's columns are written";
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(USER_ID, ':', ACCOUNT_ID) FROM SMS_USERACCOUNT")),
              QStringList{QStringLiteral("1:%1").arg(id)});
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("Load_Treeview"), QStringLiteral("Load_ListView AC:")}));
    EXPECT_EQ(console.treeSelectedKey(), QStringLiteral("AC"));
}

TEST_F(AccountEditorTest, EachTypeWritesItsOwnColumnsAndATypeChangeKeepsTheOldOnes)
{
    onNode(QStringLiteral("AC"));
    auto gsm = open();
    gsm->optAccountType->button(0)->click();
    EXPECT_EQ(gsm->fraTypeSettings->currentWidget(), static_cast<QWidget *>(gsm->fraGSMSettings));
    type(*gsm, "txtName", QStringLiteral("Modem"));
    gsm->cboCOMPort->setEditText(QStringLiteral("/dev/pts/77"));
    click(*gsm, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(TYPE, MESSAGE_LENGTH, PORTNAME, LATENCY) FROM SMS_ACCOUNT")),
              QStringList{QStringLiteral("P150/dev/pts/77100")});

    db().exec(QStringLiteral("DELETE FROM SMS_ACCOUNT"));
    auto web = open();
    web->optAccountType->button(2)->click();
    type(*web, "txtName", QStringLiteral("Web"));
    web->txtURL->setPlainText(QStringLiteral("https://sms.example.com/send"));
    type(*web, "txtHTTPSUserName", QStringLiteral("u"));
    type(*web, "txtHTTPSPassword", QStringLiteral("p"));
    type(*web, "txtHTTPSPort", QString());
    click(*web, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT SMSC_PORT FROM SMS_ACCOUNT")), QStringList{QStringLiteral("NULL")});
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(TYPE, COUNTRY_PREFIX, PASSWORD) FROM SMS_ACCOUNT")),
              QStringList{QStringLiteral("H91p")});

    const qint32 id = insertSmpp(QStringLiteral("Gateway"));
    onNode(QStringLiteral("AC"), QString::number(id));
    auto changed = open(QString::number(id));
    EXPECT_EQ(changed->windowTitle(), QStringLiteral("Modify Connection"));
    EXPECT_EQ(changed->txtPassword->text(), QStringLiteral("pw"));
    EXPECT_EQ(changed->cboSourceTON->currentText(), QStringLiteral("tonAlphaNumeric"));
    EXPECT_EQ(changed->cboDestNPI->currentText(), QStringLiteral("npiERMES"));
    changed->optAccountType->button(0)->click();
    changed->cboCOMPort->setEditText(QStringLiteral("COM9"));
    click(*changed, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(TYPE, MESSAGE_LENGTH, SMSC_IP, SMSC_PORT, PORTNAME) FROM "
                                    "SMS_ACCOUNT WHERE ID = ?"),
                     {id}),
              QStringList{QStringLiteral("P15010.0.0.52775COM9")});
    EXPECT_EQ(console.calls.last(), QStringLiteral("Load_ListView AC:%1").arg(id));
}

TEST_F(AccountEditorTest, NullColumnsLoadAsInitialValuesAndTheLoadGoesOn)
{
    const qint32 id = insertSmpp(QStringLiteral("Gateway"));
    db().exec(QStringLiteral("UPDATE SMS_ACCOUNT SET NO_OF_TRY = NULL, LOGGING = NULL, ADDR_TON = NULL, "
                             "StartMode = 'a' WHERE ID = ?"),
              {id});
    auto w = open(QString::number(id));
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Gateway"));
    EXPECT_EQ(w->txtTryCount->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->chkActivateLog->isChecked());
    EXPECT_EQ(w->cboSourceTON->currentText(), QStringLiteral("tonUNKNOWN"));
    EXPECT_EQ(w->txtSourceAddr->text(), QStringLiteral("ORV")) << "loading went on after the Nulls";
    EXPECT_FALSE(w->chkAutostart->isChecked()) << "only exactly \"A\" starts automatically";
    EXPECT_TRUE(logLines().contains(QStringLiteral(" SMS_ACCOUNT %1: NO_OF_TRY is Null, the initial value is shown.").arg(id)));
}

TEST_F(AccountEditorTest, SavingARunningConnectionTellsWhenTheChangeTakesEffect)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, STATE, PORTNAME, NO_OF_TRY, LOGGING) VALUES "
                             "(90, 'Modem', 'P', 1, 'COM1', 3, 1)"));
    EXPECT_FALSE(open(QStringLiteral("90"))->cmdDispDeviceInfo->isEnabled()) << "a running modem is not tested";
    EXPECT_TRUE(open()->cmdDispDeviceInfo->isEnabled());

    const qint32 id = insertSmpp(QStringLiteral("Gateway"), 1);
    onNode(QStringLiteral("AC"), QString::number(id));
    auto w = open(QString::number(id));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral(
                              "ORVANTE XUB has detected that this Connection is currently in a running state. All the "
                              "changes you have made will take effect only after this Connection is stopped once and "
                              "then restarted.")});
}

TEST_F(AccountEditorTest, AFailingGrantLeavesRowAndGrantsAsTheyWereAndTheEditorOpen)
{
    const qint32 id = insertSmpp(QStringLiteral("Gateway"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN) VALUES (2, 'alice', 'Alice', 1)"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (1, ?), (2, ?)"), {id, id});
    failGrantsOf(2);
    onNode(QStringLiteral("AC"), QString::number(id));
    auto w = open(QString::number(id));
    EXPECT_EQ(checkedKeys(*w->lvwUsers), QStringList{QStringLiteral("US2")});
    type(*w, "txtName", QStringLiteral("Renamed"));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Error occured while saving Connection data.Sub:cmdOK_Click()")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM SMS_ACCOUNT WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Gateway"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERACCOUNT")).toInt(), 2);
    EXPECT_TRUE(console.calls.isEmpty());
}

TEST_F(AccountEditorTest, ADeletedUsersGrantIsNeitherListedNorKeptAndTheUserListSortsOnClicks)
{
    const qint32 id = insertSmpp(QStringLiteral("Gateway"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DELETED) VALUES "
                             "(2, 'alice', 'Alice', 1, 0), (3, 'gone', 'Gone', 0, 1), (4, 'bob', 'Bob', 0, 0)"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (3, ?)"), {id});
    onNode(QStringLiteral("AC"), QString::number(id));
    auto w = open(QString::number(id));
    EXPECT_EQ(keys(*w->lvwUsers), (QStringList{QStringLiteral("US2"), QStringLiteral("US4")}));
    EXPECT_EQ(w->lvwUsers->topLevelItem(0)->text(1), QStringLiteral("Yes"));
    w->lvwUsers->header()->sectionClicked(0);
    EXPECT_EQ(keys(*w->lvwUsers), (QStringList{QStringLiteral("US4"), QStringLiteral("US2")})) << "first click descends";
    w->lvwUsers->header()->sectionClicked(0);
    EXPECT_EQ(keys(*w->lvwUsers), (QStringList{QStringLiteral("US2"), QStringLiteral("US4")}));
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT USER_ID FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?"), {id}),
              QStringList{QStringLiteral("1")});
}

TEST_F(AccountEditorTest, AnIncompleteLoadIsNeverSaved)
{
    const qint32 id = insertSmpp(QStringLiteral("Gateway"));
    std::static_pointer_cast<clsData>(state().BaseData)->close();
    auto w = open(QString::number(id));
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error occured while loading Connection data")));
    type(*w, "txtName", QStringLiteral("Other"));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The record could not be loaded completely, so it cannot be saved. "
                                                     "Please close the window and open it again.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM SMS_ACCOUNT WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Gateway"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AccountEditorTest, NullAddressAndLengthLoadEmptyAndInitialAndTheAddressMustBeEntered)
{
    const qint32 id = insertSmpp(QStringLiteral("Bare"));
    db().exec(QStringLiteral("UPDATE SMS_ACCOUNT SET SMSC_IP = NULL, MESSAGE_LENGTH = NULL WHERE ID = ?"), {id});
    onNode(QStringLiteral("AC"), QString::number(id));
    auto w = open(QString::number(id));
    EXPECT_EQ(w->txtSMSCIP->text(), QString()) << "no address is made up";
    EXPECT_EQ(w->txtMessageLength->text(), QStringLiteral("160"));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Enter the SMPP Gateway IP Address.")});
    EXPECT_EQ(w->focusWidget(), static_cast<QWidget *>(w->txtSMSCIP));
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT_WS(':', SMSC_IP, MESSAGE_LENGTH) FROM SMS_ACCOUNT")),
              QStringList{QString()}) << "nothing was written";

    type(*w, "txtSMSCIP", QStringLiteral("10.0.0.9"));
    click(*w, "cmdOK");
    EXPECT_EQ(w->result(), QDialog::Accepted) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(SMSC_IP, ':', MESSAGE_LENGTH) FROM SMS_ACCOUNT")),
              QStringList{QStringLiteral("10.0.0.9:160")});
}

TEST_F(AccountEditorTest, AnHttpsPortOver65535IsRefusedBeforeAnyWrite)
{
    onNode(QStringLiteral("AC"));
    auto w = open();
    w->optAccountType->button(2)->click();
    type(*w, "txtName", QStringLiteral("Web"));
    w->txtURL->setPlainText(QStringLiteral("https://sms.example.com/send"));
    type(*w, "txtHTTPSUserName", QStringLiteral("u"));
    type(*w, "txtHTTPSPassword", QStringLiteral("p"));
    type(*w, "txtHTTPSPort", QStringLiteral("9999999999"));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(),
              QStringList{QStringLiteral("Invalid port number. Enter a port from 1 to 65535, or leave the box empty.")});
    EXPECT_EQ(w->focusWidget(), static_cast<QWidget *>(w->txtHTTPSPort));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_ACCOUNT")).toInt(), 0);
    type(*w, "txtHTTPSPort", QStringLiteral("8443"));
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT SMSC_PORT FROM SMS_ACCOUNT")), QStringList{QStringLiteral("8443")});
}

// The first run grants SYSTEM on its connections; the panel offers the other
// users, and a save keeps SYSTEM's grant beside theirs, once.
TEST_F(AccountEditorTest, TheFirstRunsConnectionsKeepTheirSystemGrantBesideTheCheckedUsers)
{
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN) VALUES (2, 'alice', 'Alice', 0)"));
    DefaultRecords().CreateDefaultConnections();
    const QStringList ids = column(QStringLiteral("SELECT ID FROM SMS_ACCOUNT ORDER BY ID"));
    ASSERT_EQ(ids.size(), 2);
    for (const QString &id : ids) {
        onNode(QStringLiteral("AC"), id);
        auto w = open(id);
        EXPECT_EQ(column(QStringLiteral("SELECT USER_ID FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?"), {id}),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(keys(*w->lvwUsers), QStringList{QStringLiteral("US2")}) << id.toStdString();
        EXPECT_TRUE(checkedKeys(*w->lvwUsers).isEmpty()) << id.toStdString();
        for (int c = 0; c < 2; ++c)
            EXPECT_GE(w->lvwUsers->header()->sectionSize(c), w->lvwUsers->header()->sectionSizeHint(c))
                << "the caption is not cut";
        w->lvwUsers->topLevelItem(0)->setCheckState(0, Qt::Checked);
        type(*w, "txtUserName", QStringLiteral("esme"));
        if (id == ids.last()) {
            w->cmdManageUsers->click();
            for (int i = 0; i < 1000 && w->tmrSnapIn->isActive(); ++i)
                QTest::qWait(5);
            saveScreenshot(*w, QStringLiteral("frmAccount-user-rights"));
        }
        click(*w, "cmdOK");
        EXPECT_EQ(column(QStringLiteral("SELECT USER_ID FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ? ORDER BY USER_ID"),
                         {id}),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2")}))
            << "SYSTEM once, then the checked user";
    }
}
