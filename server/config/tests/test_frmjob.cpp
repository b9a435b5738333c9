#include "JobFixture.h"

#include "common/ProgramFolder.h"
#include "server/config/ConfigWindows.h"
#include "server/config/MappingModel.h"
#include "server/config/SourceConnectionStrings.h"
#include "server/config/frmJob.h"
#include "server/config/frmSelectDir.h"
#include "server/console/ConsoleWindows.h"
#include "server/editing/EditorSupport.h"
#include "server/runtime/RuntimeState.h"
#include "testing/Screenshot.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

class JobEditorTest : public JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        onNode(QStringLiteral("JB"));
    }

    std::unique_ptr<frmJob> open(const QString &jobId = QString())
    {
        auto w = std::make_unique<frmJob>(console);
        w->setProperty("Job_id", jobId);
        w->show();
        return w;
    }

    // Page 1 on the MySQL source.
    void fillSource(frmJob &w, const QString &password)
    {
        w.optDatabase->button(2)->click();
        w.txtMYSQLServer->setText(source->host());
        w.txtMYSQLDatabase->setText(source->name());
        w.txtMYSQLPort->setText(QString::number(source->port()));
        w.txtMYSQLUid->setText(source->user());
        w.txtMYSQLPassword->setText(password);
    }

    void check(frmJob &w, qint32 accountId)
    {
        for (int i = 0; i < w.lvwOutAccount->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w.lvwOutAccount->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() == QStringLiteral("AC") + QString::number(accountId))
                item->setCheckState(0, Qt::Checked);
        }
    }

    // A database job on OUTBOX through the wizard, up to page 3 mapped.
    void throughWizard(frmJob &w)
    {
        w.txtJobName->setText(QStringLiteral("Orders"));
        fillSource(w, source->password());
        saveScreenshot(w, QStringLiteral("frmJob-source"));
        w.cmdNext->click();
        ASSERT_EQ(w.state().CurrentPage, 2) << boxTexts().join(u'\n').toStdString();
        w.cmdRefresh->click();
        ASSERT_EQ(w.cmbSourceTable->findText(QStringLiteral("OUTBOX")), 0);
        w.cmbSourceTable->setCurrentIndex(0);
        emit w.cmbSourceTable->activated(0);
        w.cmbStatus->setCurrentIndex(w.cmbStatus->findText(QStringLiteral("FETCHED")));
        w.cboIdentity->setCurrentIndex(w.cboIdentity->findText(QStringLiteral("ID")));
        w.cmdNext->click();
        ASSERT_EQ(w.state().CurrentPage, 3);
        MappingModel &grid = w.mapping();
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QString column = grid.text(row, MappingModel::Destination);
            if (column == QLatin1String("MESSAGE_TO"))
                grid.setData(grid.index(row, MappingModel::Source), QStringLiteral("MOBILE"));
            if (column == QLatin1String("MESSAGE_TEXT"))
                grid.setData(grid.index(row, MappingModel::Source), QStringLiteral("BODY"));
        }
    }

    int rowOf(const MappingModel &grid, const QString &column)
    {
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.text(row, MappingModel::Destination) == column)
                return row;
        }
        return -1;
    }
};

} // namespace

TEST_F(JobEditorTest, ANewJobOpensWithItsDefaultsAndOnlyLiveSendingConnections)
{
    state().parsed.ServerDBUser = QStringLiteral("kvs");
    state().parsed.ServerDBPassword = QStringLiteral("serverPw");
    state().parsed.ServerDBHost = QStringLiteral("dbhost");
    state().parsed.ServerDBName = QStringLiteral("kvsdb");
    state().parsed.ServerDBPort = QStringLiteral("3307");
    state().parsed.ServerDBService = QStringLiteral("ORCL");
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Job"));
    EXPECT_EQ(w->optFetchType->checkedId(), 0);
    EXPECT_EQ(w->txtDBPollInterval->text(), QStringLiteral("10"));
    EXPECT_TRUE(w->chkAutostart->isChecked());
    EXPECT_EQ(keys(*w->lvwOutAccount), QStringList{QStringLiteral("AC") + QString::number(sender)});
    EXPECT_TRUE(checkedKeys(*w->lvwOutAccount).isEmpty());
    // The server database's kind, with its settings; the other kinds blank.
    EXPECT_EQ(w->optDatabase->checkedId(), 2);
    EXPECT_EQ(w->txtMYSQLServer->text(), QStringLiteral("dbhost"));
    EXPECT_EQ(w->txtMYSQLDatabase->text(), QStringLiteral("kvsdb"));
    EXPECT_EQ(w->txtMYSQLPort->text(), QStringLiteral("3307"));
    EXPECT_EQ(w->txtMYSQLUid->text(), QStringLiteral("kvs"));
    EXPECT_EQ(w->txtMYSQLPassword->text(), QStringLiteral("serverPw"));
    EXPECT_EQ(w->txtMYSQLPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->txtORACLEUser->text() + w->txtORACLEHostName->text() + w->txtORACLEPort->text(), QString());
    EXPECT_EQ(w->mapping().rowCount(), 27);
    EXPECT_EQ(w->txtUnsentLocation->text(), programFilePath(QStringLiteral("sms-unsent")));

    // The tab bar cannot show the other type's page.
    w->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    w->optFetchType->button(1)->click();
    EXPECT_EQ(w->SSTab1->currentIndex(), 1);
    EXPECT_FALSE(w->SSTab1->widget(0)->isEnabled());
    w->optFetchType->button(0)->click();
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);

    // OK on page 1 runs the whole check at once.
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please enter the Job Name.")});
    EXPECT_TRUE(w->isVisible());
    w->txtJobName->setText(QStringLiteral("x"));
    m_sink->clear();
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Invalid source database settings. Cannot proceed.")});
}

TEST_F(JobEditorTest, TheWizardSavesADatabaseJobThatLoadsBackWhole)
{
    auto w = open();
    ASSERT_NO_FATAL_FAILURE(throughWizard(*w));
    EXPECT_FALSE(w->cmdNext->isEnabled());
    EXPECT_EQ(w->cmdNext->text(), QStringLiteral("Click OK below"));
    EXPECT_FALSE(w->lblLegend->isHidden());
    w->cmdNext->click();
    EXPECT_EQ(w->state().CurrentPage, 3);
    check(*w, sender);
    // The drop-down editor of a source cell.
    const QModelIndex cell = w->mapping().index(0, MappingModel::Source);
    w->vsfMapping->setCurrentIndex(cell);
    w->vsfMapping->edit(cell);
    auto *editor = w->vsfMapping->findChild<QComboBox *>(QStringLiteral("cboSourceColumn"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->itemText(editor->count() - 1), QStringLiteral("  "));
    EXPECT_GE(editor->view()->minimumWidth(), 200);
    w->vsfMapping->closePersistentEditor(cell);
    w->vsfMapping->setCurrentIndex(w->mapping().index(rowOf(w->mapping(), QStringLiteral("MESSAGE_TEXT")), 0));
    saveScreenshot(*w, QStringLiteral("frmJob-mapping"));
    w->cmdPrevious->click();
    EXPECT_EQ(w->state().CurrentPage, 2);
    w->cmdNext->click();
    click(*w, "cmdOK");

    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("Load_Treeview"), QStringLiteral("Load_ListView JB:")}));
    QSqlQuery row = db().exec(QStringLiteral("SELECT ID, TYPE, OUT_ACCOUNT_ID, SETTINGS FROM SMS_JOBS"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toInt(), 1);
    EXPECT_EQ(row.value(2).toInt(), sender);
    const QString text = row.value(3).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[DB]\r\ndbtype=MYSQL\r\nconnectionstring=") + sourceString() +
                                QStringLiteral("\r\n[SOURCEDETAILS]\r\ntablename=OUTBOX\r\nstatuscolumn=FETCHED\r\n"
                                               "id=ID\r\n[MAPPING]\r\nID= \r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nMESSAGE_TO=MOBILE \r\nMESSAGE_TEXT=BODY \r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[POLLFREQUENCY]\r\nevery=10\r\n")));
    const QString id = row.value(0).toString();
    w.reset();

    console.calls.clear();
    auto again = open(id);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Modify Job"));
    EXPECT_EQ(again->txtJobName->text(), QStringLiteral("Orders"));
    EXPECT_EQ(checkedKeys(*again->lvwOutAccount), QStringList{QStringLiteral("AC") + QString::number(sender)});
    EXPECT_EQ(again->optDatabase->checkedId(), 2);
    EXPECT_EQ(again->txtMYSQLPassword->text(), source->password());
    EXPECT_EQ(again->state().SourceConnectionString, sourceString());
    EXPECT_EQ(again->cmbSourceTable->currentText(), QStringLiteral("OUTBOX"));
    EXPECT_EQ(again->cmbStatus->currentText(), QStringLiteral("FETCHED"));
    EXPECT_EQ(again->cboIdentity->currentText(), QStringLiteral("ID"));
    const int to = rowOf(again->mapping(), QStringLiteral("MESSAGE_TO"));
    EXPECT_EQ(again->mapping().text(to, MappingModel::Source), QStringLiteral("MOBILE"));
    EXPECT_EQ(again->mapping().text(to, MappingModel::SourceType), QStringLiteral("varchar(20)"));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();

    // Changing a running job: the row is written, then the notice.
    db().exec(QStringLiteral("UPDATE SMS_JOBS SET STATE = 1"));
    again->txtDBPollInterval->setText(QStringLiteral("30"));
    click(*again, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("ORVANTE XUB has detected that this Job is currently in a running "
                                                     "state. All the changes you have made will take effect only after "
                                                     "this Job is stopped once and then restarted.")});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT SETTINGS FROM SMS_JOBS")).toString().endsWith(QStringLiteral("every=30\r\n")));
    EXPECT_EQ(console.calls, QStringList{QStringLiteral("Load_ListView JB:")});
}

TEST_F(JobEditorTest, AFailedSourceTestKeepsPageOneAndShowsNoPassword)
{
    auto w = open();
    const QString wrong = QStringLiteral("NotThePw42");
    fillSource(*w, wrong);
    w->cmdNext->click();
    EXPECT_EQ(w->state().CurrentPage, 1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Invalid source database settings. Cannot proceed.")});

    m_sink->clear();
    w->cmdTestMYSQL->click();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().at(0).startsWith(QStringLiteral("Source database connection failed.")));
    EXPECT_FALSE(boxTexts().at(0).contains(wrong));
    EXPECT_FALSE(logLines().join(u'\n').contains(wrong));

    // A table refresh needs a tested source; a table whose name the agent refuses runs no query.
    m_sink->clear();
    w->cmdRefresh->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Source database not selected.")});
    source->exec(QStringLiteral("CREATE TABLE `bad name` (A int)"));
    w->txtMYSQLPassword->setText(source->password());
    w->cmdNext->click();
    ASSERT_EQ(w->state().CurrentPage, 2);
    m_sink->clear();
    w->cmdRefresh->click();
    w->cmbSourceTable->setCurrentIndex(w->cmbSourceTable->findText(QStringLiteral("bad name")));
    emit w->cmbSourceTable->activated(w->cmbSourceTable->currentIndex());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Invalid identifier in job definition: bad name")});
    EXPECT_EQ(w->cmbStatus->count(), 0);
    w->cmdNext->click();
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Please select status column."));
}

TEST_F(JobEditorTest, ATextJobCreatesItsFoldersAndRoundTrips)
{
    QTemporaryDir temp;
    auto w = open();
    w->optFetchType->button(1)->click();
    w->txtJobName->setText(QStringLiteral("Files"));
    check(*w, sender);
    w->txtUnsentLocation->setText(temp.filePath(QStringLiteral("in")));
    w->txtSentLocation->setText(temp.filePath(QStringLiteral("sent")));
    w->txtErrorLocation->setText(temp.filePath(QStringLiteral("bad")));
    w->OptSearchSpecific->click();
    EXPECT_TRUE(w->txtExtension->isEnabled());
    QTest::keyClicks(w->txtExtension, QStringLiteral("t1x.tq"));
    EXPECT_EQ(w->txtExtension->text(), QStringLiteral("txtq")) << "letters only, at most four";
    w->txtExtension->setText(QStringLiteral("txt"));
    saveScreenshot(*w, QStringLiteral("frmJob-text"));
    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Yes, MessageSink::Yes});
    click(*w, "cmdOK");
    ASSERT_EQ(m_sink->callCount(), 3) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(m_sink->calls().at(0).title, QStringLiteral("QOVA"));
    EXPECT_EQ(m_sink->calls().at(0).style, MessageSink::YesNo);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("bad"))).isDir());
    const QString id = scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString();
    EXPECT_EQ(JobSettings::value(scalar(QStringLiteral("SELECT SETTINGS FROM SMS_JOBS")).toString(),
                                 QStringLiteral("FOLDERS"), QStringLiteral("ext")),
              QStringLiteral("*.txt"));
    w.reset();

    m_sink->clear();
    auto again = open(id);
    EXPECT_EQ(again->SSTab1->currentIndex(), 1);
    EXPECT_EQ(again->optFetchType->checkedId(), 1);
    EXPECT_EQ(again->txtSentLocation->text(), temp.filePath(QStringLiteral("sent")));
    EXPECT_TRUE(again->OptSearchSpecific->isChecked());
    EXPECT_EQ(again->txtExtension->text(), QStringLiteral("txt"));
    again->optSearchAll->click();
    EXPECT_TRUE(again->txtExtension->text().isEmpty());
    EXPECT_FALSE(again->txtExtension->isEnabled());

    // A failing write keeps the editor open with its input and refreshes nothing.
    failJobWrites();
    console.calls.clear();
    again->txtJobName->setText(QStringLiteral("Files 2"));
    click(*again, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Error ocurred while saving Job data.")});
    EXPECT_TRUE(again->isVisible());
    EXPECT_NE(again->result(), QDialog::Accepted);
    EXPECT_TRUE(console.calls.isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM SMS_JOBS")), QStringList{QStringLiteral("Files")});
    EXPECT_TRUE(QDir(m_env->home()).entryList({QStringLiteral("*.ini")}, QDir::Files).isEmpty());
}

TEST_F(JobEditorTest, AJobWhoseConnectionCannotSendLoadsWithNoneCheckedAndOkAsksForOne)
{
    for (const qint32 account : {receiver, deletedSender, qint32(9999)}) {
        db().exec(QStringLiteral("DELETE FROM SMS_JOBS"));
        db().exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                 "('Lost', 2, 0, ?, ?)"),
                  {account, QStringLiteral("[FOLDERS]\r\nunsent=/tmp\r\nsent=/tmp\r\nerror=/tmp\r\next=*.*\r\n"
                                           "[OTHERS]\r\nmaxsent=5\r\nmaxerror=6\r\n[POLLFREQUENCY]\r\nevery=7\r\n")});
        m_sink->clear();
        auto w = open(scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString());
        EXPECT_EQ(w->txtJobName->text(), QStringLiteral("Lost"));
        EXPECT_FALSE(w->chkAutostart->isChecked());
        EXPECT_EQ(w->txtMaxErrorItems->text(), QStringLiteral("6"));
        EXPECT_EQ(w->txtDBPollInterval->text(), QStringLiteral("7"));
        EXPECT_TRUE(checkedKeys(*w->lvwOutAccount).isEmpty()) << account;
        click(*w, "cmdOK");
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("You must select a Connection for sending messages.")});
    }
    EXPECT_TRUE(logLines().join(u'\n').contains(QStringLiteral("The connection 9999 of the job Lost is not available")));
}

TEST_F(JobEditorTest, StoredSourcesThatCannotBeUsedStopTheLoad)
{
    struct Case {
        const char *dbType;
        const char *string;
        const char *box;
    };
    for (const Case &c : {Case{"FOXPRO", "Provider=VFPOLEDB.1;Data Source=c:\\db", "Visual FoxPro sources are not "
                                                                                   "supported on this platform."},
                          Case{"SQL", "Provider=SQLOLEDB.1;Password=p;User ID=u;Data Source=s",
                               "Data source is not valid."}}) {
        db().exec(QStringLiteral("DELETE FROM SMS_JOBS"));
        db().exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                 "('Old', 1, 1, ?, ?)"),
                  {sender, QStringLiteral("[DB]\r\ndbtype=%1\r\nconnectionstring=%2\r\n[SOURCEDETAILS]\r\n"
                                          "tablename=T\r\n[POLLFREQUENCY]\r\nevery=10\r\n")
                               .arg(QString::fromLatin1(c.dbType), QString::fromLatin1(c.string))});
        m_sink->clear();
        auto w = open(scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString());
        EXPECT_EQ(boxTexts(), QStringList{QString::fromLatin1(c.box)});
        EXPECT_EQ(w->optDatabase->checkedId(), 2) << "a new job's kind, that of the server database";
        EXPECT_EQ(w->cmbSourceTable->count(), 0);
    }
}

TEST_F(JobEditorTest, TheDefaultJobOverTheErpTableOpensTestsAndSaves)
{
    db().exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                             "('Default', 1, 1, ?, ?)"),
              {sender, JobSettings::defaultJobText(QStringLiteral("MYSQL"), db().connectionString())});
    const QString id = scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString();
    auto w = open(id);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w->state().SourceDBType, QStringLiteral("MYSQL"));
    EXPECT_EQ(w->cmbSourceTable->currentText(), QStringLiteral("KVS$VALID_SMS"));
    EXPECT_EQ(w->cboIdentity->currentText(), QStringLiteral("CODE"));
    const int text = rowOf(w->mapping(), QStringLiteral("MESSAGE_TEXT"));
    EXPECT_EQ(w->mapping().text(text, MappingModel::Source), QStringLiteral("TEXT"));
    click(*w, "cmdOK");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    const QString saved = scalar(QStringLiteral("SELECT SETTINGS FROM SMS_JOBS")).toString();
    EXPECT_FALSE(saved.contains(QStringLiteral("ORVANTE_")));
    EXPECT_TRUE(saved.contains(QStringLiteral("\r\nMESSAGE_TO=MOBILENO \r\n")));
    // The save writes the string of the load's test, in the editor's form.
    EXPECT_TRUE(saved.contains(QStringLiteral("connectionstring=") +
                               SourceConnectionStrings::mySql(db().host(), db().name(), db().user(), db().password(),
                                                              QString::number(db().port())) +
                               QStringLiteral("\r\n")))
        << saved.toStdString();
}

TEST_F(JobEditorTest, ThePickerGivesTheHighlightedFolderOrNothing)
{
    QTemporaryDir temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("a/b")));
    {
        frmSelectDir picker(temp.path());
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Directory"));
        picker.show();
        picker.highlight(temp.filePath(QStringLiteral("a")));
        (void)QTest::qWaitFor([&] { return picker.folders->rowCount(picker.folders->index(temp.path())) > 0; });
        saveScreenshot(picker, QStringLiteral("frmSelectDir"));
        picker.cmdOK->click();
        EXPECT_EQ(picker.SelectedDirectory(), temp.filePath(QStringLiteral("a")));
    }
    {
        frmSelectDir picker(temp.filePath(QStringLiteral("missing")));
        EXPECT_EQ(picker.openFolder(), QDir::currentPath());
        picker.show();
        picker.cmdCancel->click();
        EXPECT_TRUE(picker.SelectedDirectory().isEmpty());
    }

    // Browse: a chosen folder replaces the field, a cancelled one leaves it.
    auto w = open();
    QStringList answers = {temp.filePath(QStringLiteral("a/b")), QString()};
    w->pickFolder = [&](const QString &) { return answers.takeFirst(); };
    w->optFetchType->button(1)->click();
    w->cmdSentBrowse->click();
    EXPECT_EQ(w->txtSentLocation->text(), temp.filePath(QStringLiteral("a/b")));
    w->cmdSentBrowse->click();
    EXPECT_EQ(w->txtSentLocation->text(), temp.filePath(QStringLiteral("a/b")));
}

TEST_F(JobEditorTest, PageOneAndTwoControls)
{
    auto w = open();
    w->optDatabase->button(2)->click();
    EXPECT_EQ(w->fraKinds->currentWidget(), static_cast<QWidget *>(w->fraMySQL));
    w->txtMYSQLPort->clear();
    QTest::keyClicks(w->txtMYSQLPort, QStringLiteral("12a.3"));
    EXPECT_EQ(w->txtMYSQLPort->text(), QStringLiteral("123"));
    w->txtMYSQLPort->clear();
    emit w->txtMYSQLPort->editingFinished();
    EXPECT_EQ(w->txtMYSQLPort->text(), QStringLiteral("3306"));

    // A kind chosen after a successful test keeps the tested values.
    fillSource(*w, source->password());
    w->cmdTestMYSQL->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Source database connection successful.")});
    w->optDatabase->button(1)->click();
    EXPECT_EQ(w->fraKinds->currentWidget(), static_cast<QWidget *>(w->fraSQLServer));
    EXPECT_EQ(w->state().SourceDBType, QStringLiteral("MYSQL"));

    w->optDatabase->button(2)->click();
    w->cmdNext->click();
    ASSERT_EQ(w->state().CurrentPage, 2);
    QTest::mouseClick(w->lblWhatsThis_Identity, Qt::LeftButton);
    EXPECT_TRUE(w->fraWhatsThis->isVisible());
    EXPECT_TRUE(w->lblWhatsThis_ToolTip->text().startsWith(QStringLiteral("Identity field is a field in the source table which")));
    QTest::mouseClick(w->lblWhatsThis_FetchControl, Qt::LeftButton);
    EXPECT_TRUE(w->lblWhatsThis_ToolTip->text().contains(QStringLiteral("fetched by ORVANTE XUB.")));
    EXPECT_GT(w->fraWhatsThis->y(), w->cmbStatus->y());
    saveScreenshot(*w, QStringLiteral("frmJob-table"));
    QTest::mouseClick(w->lblCloseTipWindow, Qt::LeftButton);
    EXPECT_FALSE(w->fraWhatsThis->isVisible());
}

TEST_F(JobEditorTest, AStoredSourceThatNoLongerConnectsFillsTheFieldsAndIsLogged)
{
    ConfigWindows::install();
    EXPECT_TRUE(ConsoleWindows::isRegistered(QStringLiteral("frmJob")));
    const QString wrong = QStringLiteral("Expired9pw");
    db().exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                             "('Gone', 1, 1, ?, ?)"),
              {sender, JobSettings::databaseJobText({QStringLiteral("MYSQL"), sourceString(wrong), QStringLiteral("OUTBOX"),
                                                     QStringLiteral("FETCHED"), QString(), {}, QStringLiteral("10")})});
    auto w = open(scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString());
    EXPECT_EQ(w->optDatabase->checkedId(), 2);
    EXPECT_EQ(w->txtMYSQLPassword->text(), wrong);
    EXPECT_TRUE(w->state().SourceConnectionString.isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Could not connect to the specified source database.")))
        << logLines().join(u'\n').toStdString();
    EXPECT_FALSE(logLines().join(u'\n').contains(wrong));
    // Loading goes on to the table list, which needs a tested source.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Source database not selected.")});
    EXPECT_FALSE(boxTexts().join(u'\n').contains(wrong));
}

TEST_F(JobEditorTest, ANewJobsSourceFieldsAreThoseOfTheServersKind)
{
    ParsedConnection server;
    server.ServerDBHost = QStringLiteral("dbhost");
    server.ServerDBName = QStringLiteral("kvsdb");
    server.ServerDBUser = QStringLiteral("kvs");
    server.ServerDBPassword = QStringLiteral("pw");
    server.ServerDBPort = QStringLiteral("1521");
    server.ServerDBService = QStringLiteral("ORCL");
    using SCS = SourceConnectionStrings;
    struct Case {
        const char *word;
        SCS::Fields expected;
    };
    SCS::Fields oracle;
    oracle.kind = SCS::Oracle;
    oracle.oracleHost = server.ServerDBHost;
    oracle.oracleService = server.ServerDBService;
    oracle.oraclePort = server.ServerDBPort;
    oracle.oracleUser = server.ServerDBUser;
    oracle.oraclePassword = server.ServerDBPassword;
    SCS::Fields sql;
    sql.kind = SCS::SqlServer;
    sql.sqlServer = server.ServerDBHost;
    sql.sqlCatalog = server.ServerDBName;
    sql.sqlUser = server.ServerDBUser;
    sql.sqlPassword = server.ServerDBPassword;
    SCS::Fields mysql;
    mysql.kind = SCS::MySql;
    mysql.mysqlServer = server.ServerDBHost;
    mysql.mysqlDatabase = server.ServerDBName;
    mysql.mysqlPort = server.ServerDBPort;
    mysql.mysqlUid = server.ServerDBUser;
    mysql.mysqlPassword = server.ServerDBPassword;
    for (const Case &c : {Case{"ORACLE", oracle}, Case{"SQL", sql}, Case{"MYSQL", mysql}, Case{"mysql", mysql}})
        EXPECT_TRUE(SCS::serverDefaults(QString::fromLatin1(c.word), server) == c.expected) << c.word;
    server.ServerDBPort.clear();
    EXPECT_EQ(SCS::serverDefaults(QStringLiteral("MYSQL"), server).mysqlPort, QStringLiteral("3306"));
}

TEST_F(JobEditorTest, UnchangedSourceSettingsSaveWithoutTheSourceAndChangedOnesAreTested)
{
    const QString down = QStringLiteral("Expired9pw");
    struct Case {
        const char *what;
        QString storedPassword;
        std::function<void(frmJob &)> change;
        QString box; // empty: saved
    };
    const QString refused = QStringLiteral("Invalid source database settings. Cannot proceed.");
    const QList<Case> cases{
        {"unreachable, unchanged: kept", down, [](frmJob &) {}, QString()},
        {"unreachable, database changed: refused", down,
         [](frmJob &w) { w.txtMYSQLDatabase->setText(w.txtMYSQLDatabase->text() + QStringLiteral("x")); }, refused},
        {"reached, then a wrong password: tested again and refused", QString(),
         [&](frmJob &w) { w.txtMYSQLPassword->setText(down); }, refused},
    };
    for (const Case &c : cases) {
        db().exec(QStringLiteral("DELETE FROM SMS_JOBS"));
        const QString stored = JobSettings::databaseJobText(
            {QStringLiteral("MYSQL"), sourceString(c.storedPassword), QStringLiteral("OUTBOX"),
             QStringLiteral("FETCHED"), QStringLiteral("ID"),
             {{QStringLiteral("MESSAGE_TO"), QStringLiteral("MOBILE")},
              {QStringLiteral("MESSAGE_TEXT"), QStringLiteral("BODY")}},
             QStringLiteral("10")});
        db().exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                 "('Orders', 1, 1, ?, ?)"),
                  {sender, stored});
        const QString id = scalar(QStringLiteral("SELECT ID FROM SMS_JOBS")).toString();
        auto w = open(id);
        m_sink->clear();
        w->txtJobName->setText(QStringLiteral("Orders renamed"));
        w->chkAutostart->setChecked(false);
        c.change(*w);
        click(*w, "cmdOK");
        const QString row = scalar(QStringLiteral("SELECT CONCAT(NAME, ':', AUTOSTART) FROM SMS_JOBS")).toString();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxTexts().isEmpty()) << c.what << boxTexts().join(u'\n').toStdString();
            EXPECT_EQ(row, QStringLiteral("Orders renamed:0")) << c.what;
            const JobSettings saved(scalar(QStringLiteral("SELECT SETTINGS FROM SMS_JOBS")).toString());
            const JobSettings before(stored);
            for (const auto &[section, key] : {std::pair{"DB", "dbtype"}, std::pair{"DB", "connectionstring"},
                                               std::pair{"SOURCEDETAILS", "tablename"},
                                               std::pair{"SOURCEDETAILS", "statuscolumn"},
                                               std::pair{"SOURCEDETAILS", "id"}, std::pair{"MAPPING", "MESSAGE_TO"},
                                               std::pair{"MAPPING", "MESSAGE_TEXT"}})
                EXPECT_EQ(saved.value(QString::fromLatin1(section), QString::fromLatin1(key)),
                          before.value(QString::fromLatin1(section), QString::fromLatin1(key)))
                    << c.what << " " << key;
        } else {
            EXPECT_EQ(boxTexts().value(boxTexts().size() - 1), c.box) << c.what;
            EXPECT_EQ(row, QStringLiteral("Orders:1")) << c.what;
            EXPECT_TRUE(w->isVisible()) << c.what;
        }
    }
}

TEST_F(JobEditorTest, ALongConnectionNameIsShownWhole)
{
    const qint32 id = account(QString(50, u'W'), QStringLiteral("Transceiver"));
    auto w = open();
    QTreeWidgetItem *entry = EditorSupport::findItem(*w->lvwOutAccount, QStringLiteral("AC") + QString::number(id));
    ASSERT_TRUE(entry);
    const QFontMetrics metrics(w->lvwOutAccount->font());
    EXPECT_GE(w->lvwOutAccount->columnWidth(0), metrics.horizontalAdvance(entry->text(0)));
    EXPECT_TRUE(entry->text(0).endsWith(QStringLiteral(" (Transceiver)")));
    saveScreenshot(*w, QStringLiteral("frmJob-long-connection"));
}
