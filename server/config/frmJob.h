#pragma once

#include "server/config/JobEditorState.h"
#include "server/config/JobRepository.h"
#include "server/config/SourceConnectionStrings.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class ConsoleRefresh;
class DbConnection;
class MappingModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// The job editor: a data-fetching job of SMS_JOBS with its settings text, as
// a three-step wizard for a source database table or a page of folders for
// message files. The console refreshes after the window has closed.
class frmJob : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Job_id READ Job_id WRITE setJob_id)

public:
    explicit frmJob(ConsoleRefresh &console, QWidget *parent = nullptr);
    ~frmJob() override;

    QString Job_id() const { return m_state.Job_id; }
    void setJob_id(const QString &id) { m_state.Job_id = id; }
    const JobEditorState &state() const { return m_state; }
    MappingModel &mapping() const { return *m_mapping; }

    // The folder picker of the Browse commands; tests answer it.
    std::function<QString(const QString &startFolder)> pickFolder;
    // The write test of new sent and error folders.
    std::function<bool(const QString &folder)> testFolderWrite;

    QLineEdit *txtJobName;
    QButtonGroup *optFetchType;
    QLineEdit *txtDBPollInterval;
    QCheckBox *chkAutostart;
    QTreeWidget *lvwOutAccount;
    QTabWidget *SSTab1;

    QStackedWidget *fraWizard;
    QGroupBox *fraStep1;
    QGroupBox *fraStep2;
    QGroupBox *fraStep3;
    QLabel *lblLegend;
    QPushButton *cmdPrevious;
    QPushButton *cmdNext;

    QButtonGroup *optDatabase;
    QStackedWidget *fraKinds;
    QFrame *fraOracle;
    QLineEdit *txtORACLEUser;
    QLineEdit *txtORACLEPassword;
    QLineEdit *txtORACLEHostName;
    QLineEdit *txtORACLEServiceName;
    QLineEdit *txtORACLEPort;
    QPushButton *cmdTestORACLE;
    QFrame *fraSQLServer;
    QLineEdit *txtSQLServer;
    QLineEdit *txtSQLCatalog;
    QLineEdit *txtSQLUser;
    QLineEdit *txtSQLPassword;
    QPushButton *cmdTestSQL;
    QFrame *fraMySQL;
    QLineEdit *txtMYSQLServer;
    QLineEdit *txtMYSQLDatabase;
    QLineEdit *txtMYSQLPort;
    QLineEdit *txtMYSQLUid;
    QLineEdit *txtMYSQLPassword;
    QPushButton *cmdTestMYSQL;

    QPushButton *cmdRefresh;
    QComboBox *cmbSourceTable;
    QComboBox *cmbStatus;
    QComboBox *cboIdentity;
    QLabel *lblWhatsThis_FetchControl;
    QLabel *lblWhatsThis_Identity;
    QFrame *fraWhatsThis;
    QLabel *lblWhatsThis_ToolTip;
    QLabel *lblCloseTipWindow;
    QTableView *vsfMapping;

    QWidget *fraTextPage;
    QLineEdit *txtUnsentLocation;
    QLineEdit *txtSentLocation;
    QLineEdit *txtErrorLocation;
    QPushButton *cmdUnsentBrowse;
    QPushButton *cmdSentBrowse;
    QPushButton *cmdErrorBrowse;
    QLineEdit *txtMaxSentItems;
    QLineEdit *txtMaxErrorItems;
    QGroupBox *fraSearch;
    QRadioButton *optSearchAll;
    QRadioButton *OptSearchSpecific;
    QLineEdit *txtExtension;

    QPushButton *cmdOK;
    QPushButton *cmdCancel;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCommon();
    QWidget *buildDatabasePage();
    QGroupBox *buildStep1();
    QGroupBox *buildStep2();
    QGroupBox *buildStep3();
    QWidget *buildTextPage();

    void Form_Load();
    bool GetAccounts();
    void LoadPoolColumns();
    void LoadJob();
    void loadDatabaseSource(const JobRepository::Job &job);
    void SetFetchType(int type);
    void ShowWizardPage(int page);
    bool CheckWizardPage(int page);
    void cmdNext_Click();
    void cmdPrevious_Click();
    void optDatabase_Click(int index);
    void cmdTest_Click(int kind);
    void cmdRefresh_Click();
    void cmbSourceTable_Click();
    void showTip(QWidget &below, const QString &text);
    void browse(QLineEdit &field);
    void optSearch_Click();
    void accountChanged(QTreeWidgetItem *item);
    void cmdOK_Click();
    bool SaveJob(const JobEditorState &state);
    bool testSource(const SourceConnectionStrings::Fields &fields, bool showMessage);
    JobEditorState checkedState();
    void closeSource();

    SourceConnectionStrings::Fields fields() const;
    void writeFields(const SourceConnectionStrings::Fields &fields);
    void readControls();

    ConsoleRefresh &m_console;
    JobEditorState m_state;
    std::unique_ptr<JobRepository> m_repository;
    std::unique_ptr<DbConnection> m_source;
    // The page's fields of the last successful source test.
    std::optional<SourceConnectionStrings::Fields> m_testedFields;
    // A loaded database job's source: its fields as loaded and its text.
    struct StoredSource {
        SourceConnectionStrings::Fields fields;
        QString settings;
    };
    std::optional<StoredSource> m_storedSource;
    MappingModel *m_mapping;
    bool m_loaded = false;
    bool m_loadComplete = true;
    bool m_checking = false;
};
