#include "server/config/frmJob.h"

#include "common/ProgramFolder.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/config/ConfigSql.h"
#include "server/config/DatabaseJobValidator.h"
#include "server/config/MappingDelegate.h"
#include "server/config/MappingModel.h"
#include "server/config/SourceCatalog.h"
#include "server/config/TextJobValidator.h"
#include "server/config/frmSelectDir.h"
#include "server/console/ConsoleRefresh.h"
#include "server/console/WaitCursor.h"
#include "server/editing/EditorSupport.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "widgets/ColumnFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace EditorSupport;

namespace {

using SCS = SourceConnectionStrings;

const QString LoadErrorText = QStringLiteral("Error ocurred while retrieving data.");
const QString SaveErrorText = QStringLiteral("Error ocurred while saving Job data.");
const QString ValidateErrorText = QStringLiteral("Error ocurred while validating data.Sub:Validate_Data()");

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    QLineEdit *edit = lineEdit(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QComboBox *dropDownList(QWidget *parent, const char *name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setMinimumWidth(200);
    return list;
}

QLabel *link(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("What's this?"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A right-aligned number box with its up-down control.
QWidget *spinRow(QWidget *parent, QLineEdit *edit, int minimum, const QString &unit = QString(),
                 const QString &upDownName = QString())
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit->setParent(row);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(64);
    layout->addWidget(edit);
    layout->addWidget(upDown(*edit, minimum, 999999, upDownName));
    if (!unit.isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(new QLabel(unit, row));
    }
    layout->addStretch();
    return row;
}

// A kind's frame: label and box rows, then its Test button.
QFrame *kindFrame(QWidget *parent, const char *name, const QList<QPair<QString, QLineEdit *>> &rows,
                  QPushButton *test)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    for (const auto &row : rows) {
        row.second->setParent(frame);
        grid->addWidget(new QLabel(row.first, frame), r, 0);
        grid->addWidget(row.second, r++, 1);
    }
    test->setParent(frame);
    grid->addWidget(test, r, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(0, 90);
    grid->setRowStretch(r + 1, 1);
    return frame;
}

} // namespace

frmJob::frmJob(ConsoleRefresh &console, QWidget *parent) : QDialog(parent), m_console(console)
{
    setObjectName(QStringLiteral("frmJob"));
    setWindowTitle(QStringLiteral("New Job"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_repository = std::make_unique<JobRepository>(RuntimeState::instance().ServerDBString);
    m_mapping = new MappingModel(this);
    testFolderWrite = &TextJobValidator::TestFolderWrite;
    pickFolder = [this](const QString &start) {
        frmSelectDir picker(start, this);
        picker.exec();
        return picker.SelectedDirectory();
    };

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildDatabasePage(), QStringLiteral("Database Configuration"));
    SSTab1->addTab(buildTextPage(), QStringLiteral("Text File Configuration"));
    // The page shown always follows the fetch type.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != m_state.fetchType)
            SSTab1->setCurrentIndex(m_state.fetchType);
    });

    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildCommon());
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmJob::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(660, 660);
}

frmJob::~frmJob() = default;

QWidget *frmJob::buildCommon()
{
    auto *top = new QWidget(this);
    auto *grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);

    txtJobName = lineEdit(top, "txtJobName", 50);
    grid->addWidget(new QLabel(QStringLiteral("Job Name"), top), 0, 0);
    grid->addWidget(txtJobName, 0, 1);

    optFetchType = new QButtonGroup(top);
    optFetchType->setObjectName(QStringLiteral("optFetchType"));
    auto *fromDatabase = new QRadioButton(QStringLiteral("Fetch from database"), top);
    fromDatabase->setObjectName(QStringLiteral("optFetchType0"));
    auto *fromFiles = new QRadioButton(QStringLiteral("Fetch from text files"), top);
    fromFiles->setObjectName(QStringLiteral("optFetchType1"));
    optFetchType->addButton(fromDatabase, JobEditorState::Database);
    optFetchType->addButton(fromFiles, JobEditorState::TextFiles);
    fromDatabase->setChecked(true);
    auto *types = new QVBoxLayout;
    types->setSpacing(2);
    types->addWidget(fromDatabase);
    types->addWidget(fromFiles);
    grid->addWidget(new QLabel(QStringLiteral("Type"), top), 1, 0, Qt::AlignTop);
    grid->addLayout(types, 1, 1);
    connect(optFetchType, &QButtonGroup::idClicked, this, [this](int id) {
        trapped(QStringLiteral("Error occured. Sub: optFetchType_Click()"), [&] { SetFetchType(id); });
    });

    txtDBPollInterval = lineEdit(top, "txtDBPollInterval", 999);
    txtDBPollInterval->setText(QStringLiteral("10"));
    txtDBPollInterval->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Check for messages every"), top), 2, 0);
    grid->addWidget(spinRow(top, txtDBPollInterval, 1, QStringLiteral("second(s)")), 2, 1);

    chkAutostart = new QCheckBox(QStringLiteral("Auto start Job when Server starts"), top);
    chkAutostart->setObjectName(QStringLiteral("chkAutostart"));
    chkAutostart->setChecked(true);
    grid->addWidget(chkAutostart, 3, 1);

    auto *accounts = new QGroupBox(QStringLiteral(" Send messages using connection "), top);
    accounts->setObjectName(QStringLiteral("fraOutAccount"));
    auto *accountsLayout = new QVBoxLayout(accounts);
    lvwOutAccount = new QTreeWidget(accounts);
    lvwOutAccount->setObjectName(QStringLiteral("lvwOutAccount"));
    lvwOutAccount->setRootIsDecorated(false);
    lvwOutAccount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwOutAccount->setFixedHeight(80);
    accountsLayout->addWidget(lvwOutAccount);
    accounts->setFixedWidth(230);
    grid->addWidget(accounts, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    connect(lvwOutAccount, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        trapped(QStringLiteral("Error occured. Sub: lvwOutAccount_ItemCheck()"), [&] { accountChanged(item); });
    });
    return top;
}

QWidget *frmJob::buildDatabasePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("fraDatabasePage"));
    fraWizard = new QStackedWidget(page);
    fraWizard->setObjectName(QStringLiteral("fraWizard"));
    fraWizard->addWidget(buildStep1());
    fraWizard->addWidget(buildStep2());
    fraWizard->addWidget(buildStep3());

    lblLegend = new QLabel(QStringLiteral("Mandatory mappings are marked in <b><font color=\"#ff0000\">Bold Red</font></b>"),
                           page);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    lblLegend->hide();
    cmdPrevious = button(page, "cmdPrevious", QStringLiteral("<< &Previous"));
    cmdNext = button(page, "cmdNext", QStringLiteral("&Next >>"));
    auto *nav = new QHBoxLayout;
    nav->addWidget(lblLegend);
    nav->addStretch();
    nav->addWidget(cmdPrevious);
    nav->addWidget(cmdNext);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraWizard, 1);
    layout->addLayout(nav);
    connect(cmdNext, &QPushButton::clicked, this, &frmJob::cmdNext_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmJob::cmdPrevious_Click);
    return page;
}

QGroupBox *frmJob::buildStep1()
{
    fraStep1 = new QGroupBox(QStringLiteral(" Step 1 - Specify source database connection"), this);
    fraStep1->setObjectName(QStringLiteral("fraStep1"));

    optDatabase = new QButtonGroup(fraStep1);
    optDatabase->setObjectName(QStringLiteral("optDatabase"));
    auto *kinds = new QHBoxLayout;
    const QStringList captions = {QStringLiteral("Oracle"), QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *option = new QRadioButton(captions.at(i), fraStep1);
        option->setObjectName(QStringLiteral("optDatabase%1").arg(i));
        optDatabase->addButton(option, i);
        kinds->addWidget(option);
    }
    kinds->addStretch();
    optDatabase->button(SCS::Oracle)->setChecked(true);

    txtORACLEUser = lineEdit(fraStep1, "txtORACLEUser");
    txtORACLEPassword = passwordBox(fraStep1, "txtORACLEPassword");
    txtORACLEHostName = lineEdit(fraStep1, "txtORACLEHostName");
    txtORACLEServiceName = lineEdit(fraStep1, "txtORACLEServiceName");
    txtORACLEPort = lineEdit(fraStep1, "txtORACLEPort");
    cmdTestORACLE = button(fraStep1, "cmdTestORACLE", QStringLiteral("Test"));
    fraOracle = kindFrame(fraStep1, "fraOracle",
                          {{QStringLiteral("User name"), txtORACLEUser},
                           {QStringLiteral("Password"), txtORACLEPassword},
                           {QStringLiteral("Host name"), txtORACLEHostName},
                           {QStringLiteral("Service name"), txtORACLEServiceName},
                           {QStringLiteral("Port"), txtORACLEPort}},
                          cmdTestORACLE);

    txtSQLServer = lineEdit(fraStep1, "txtSQLServer");
    txtSQLCatalog = lineEdit(fraStep1, "txtSQLCatalog");
    txtSQLUser = lineEdit(fraStep1, "txtSQLUser");
    txtSQLPassword = passwordBox(fraStep1, "txtSQLPassword");
    cmdTestSQL = button(fraStep1, "cmdTestSQL", QStringLiteral("Test"));
    fraSQLServer = kindFrame(fraStep1, "fraSQLServer",
                             {{QStringLiteral("Server"), txtSQLServer},
                              {QStringLiteral("Database"), txtSQLCatalog},
                              {QStringLiteral("User ID"), txtSQLUser},
                              {QStringLiteral("Password"), txtSQLPassword}},
                             cmdTestSQL);

    txtMYSQLServer = lineEdit(fraStep1, "txtMYSQLServer");
    txtMYSQLDatabase = lineEdit(fraStep1, "txtMYSQLDatabase");
    txtMYSQLPort = lineEdit(fraStep1, "txtMYSQLPort", 5);
    txtMYSQLPort->setText(QStringLiteral("3306"));
    NumericBoxFilter::install(*txtMYSQLPort, true);
    txtMYSQLUid = lineEdit(fraStep1, "txtMYSQLUid");
    txtMYSQLPassword = passwordBox(fraStep1, "txtMYSQLPassword");
    cmdTestMYSQL = button(fraStep1, "cmdTestMYSQL", QStringLiteral("Test"));
    fraMySQL = kindFrame(fraStep1, "fraMySQL",
                         {{QStringLiteral("Server"), txtMYSQLServer},
                          {QStringLiteral("Database"), txtMYSQLDatabase},
                          {QStringLiteral("Port"), txtMYSQLPort},
                          {QStringLiteral("User name"), txtMYSQLUid},
                          {QStringLiteral("Password"), txtMYSQLPassword}},
                         cmdTestMYSQL);
    connect(txtMYSQLPort, &QLineEdit::editingFinished, this, [this] {
        if (txtMYSQLPort->text().trimmed().isEmpty())
            txtMYSQLPort->setText(QStringLiteral("3306"));
    });

    fraKinds = new QStackedWidget(fraStep1);
    fraKinds->setObjectName(QStringLiteral("fraKinds"));
    fraKinds->addWidget(fraOracle);
    fraKinds->addWidget(fraSQLServer);
    fraKinds->addWidget(fraMySQL);
    fraKinds->setMaximumWidth(380);

    auto *layout = new QVBoxLayout(fraStep1);
    layout->addLayout(kinds);
    layout->addWidget(fraKinds, 1);
    connect(optDatabase, &QButtonGroup::idClicked, this, &frmJob::optDatabase_Click);
    connect(cmdTestORACLE, &QPushButton::clicked, this, [this] { cmdTest_Click(SCS::Oracle); });
    connect(cmdTestSQL, &QPushButton::clicked, this, [this] { cmdTest_Click(SCS::SqlServer); });
    connect(cmdTestMYSQL, &QPushButton::clicked, this, [this] { cmdTest_Click(SCS::MySql); });
    return fraStep1;
}

QGroupBox *frmJob::buildStep2()
{
    fraStep2 = new QGroupBox(QStringLiteral(" Step 2 - Specify source table and fetch control"), this);
    fraStep2->setObjectName(QStringLiteral("fraStep2"));
    cmdRefresh = button(fraStep2, "cmdRefresh", QStringLiteral("&Refresh"));
    cmdRefresh->setToolTip(QStringLiteral(
        " 'Fetch control field' determines whether a record from the source table has already been fetched by SMS "
        "Kavri. This should be a numeric field whose values could be 0 (for unfetched records) or 1 (for fetched "
        "records). All new records should have a value of 0 which will be updated by SMS Kavri as 1 after the "
        "record has been fetched."));
    cmbSourceTable = dropDownList(fraStep2, "cmbSourceTable");
    cmbStatus = dropDownList(fraStep2, "cmbStatus");
    cboIdentity = dropDownList(fraStep2, "cboIdentity");
    lblWhatsThis_FetchControl = link(fraStep2, "lblWhatsThis_FetchControl");
    lblWhatsThis_Identity = link(fraStep2, "lblWhatsThis_Identity");

    auto *grid = new QGridLayout(fraStep2);
    grid->addWidget(new QLabel(QStringLiteral("Source table"), fraStep2), 0, 0);
    grid->addWidget(cmbSourceTable, 0, 1);
    grid->addWidget(cmdRefresh, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fetch control field"), fraStep2), 1, 0);
    grid->addWidget(cmbStatus, 1, 1);
    grid->addWidget(lblWhatsThis_FetchControl, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Identity field  (Optional)"), fraStep2), 2, 0);
    grid->addWidget(cboIdentity, 2, 1);
    grid->addWidget(lblWhatsThis_Identity, 2, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);

    // The tip panel floats over the page, outside the layout.
    fraWhatsThis = new QFrame(fraStep2);
    fraWhatsThis->setObjectName(QStringLiteral("fraWhatsThis"));
    fraWhatsThis->setFrameShape(QFrame::NoFrame);
    fraWhatsThis->setAutoFillBackground(true);
    QPalette tip = fraWhatsThis->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    fraWhatsThis->setPalette(tip);
    lblWhatsThis_ToolTip = new QLabel(fraWhatsThis);
    lblWhatsThis_ToolTip->setObjectName(QStringLiteral("lblWhatsThis_ToolTip"));
    lblWhatsThis_ToolTip->setWordWrap(true);
    lblCloseTipWindow = new QLabel(QStringLiteral("x Close this window"), fraWhatsThis);
    lblCloseTipWindow->setObjectName(QStringLiteral("lblCloseTipWindow"));
    lblCloseTipWindow->setCursor(Qt::PointingHandCursor);
    auto *tipLayout = new QVBoxLayout(fraWhatsThis);
    tipLayout->addWidget(lblWhatsThis_ToolTip);
    tipLayout->addWidget(lblCloseTipWindow, 0, Qt::AlignRight);
    fraWhatsThis->setFixedWidth(420);
    fraWhatsThis->hide();
    for (QLabel *label : {lblWhatsThis_FetchControl, lblWhatsThis_Identity, lblCloseTipWindow})
        label->installEventFilter(this);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmJob::cmdRefresh_Click);
    connect(cmbSourceTable, &QComboBox::activated, this, &frmJob::cmbSourceTable_Click);
    return fraStep2;
}

QGroupBox *frmJob::buildStep3()
{
    fraStep3 = new QGroupBox(QStringLiteral(" Specify column mappings  "), this);
    fraStep3->setObjectName(QStringLiteral("fraStep3"));
    vsfMapping = new QTableView(fraStep3);
    vsfMapping->setObjectName(QStringLiteral("vsfMapping"));
    vsfMapping->setModel(m_mapping);
    vsfMapping->setItemDelegateForColumn(MappingModel::Source, new MappingDelegate(vsfMapping));
    vsfMapping->setSelectionMode(QAbstractItemView::SingleSelection);
    vsfMapping->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    vsfMapping->verticalHeader()->hide();
    vsfMapping->verticalHeader()->setDefaultSectionSize(20);
    const int widths[] = {2500, 1200, 2000, 1200};
    for (int c = 0; c < 4; ++c)
        vsfMapping->setColumnWidth(c, twips(widths[c]));
    vsfMapping->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(fraStep3);
    layout->addWidget(vsfMapping);
    return fraStep3;
}

QWidget *frmJob::buildTextPage()
{
    fraTextPage = new QWidget(this);
    fraTextPage->setObjectName(QStringLiteral("fraTextPage"));

    auto *locations = new QGroupBox(QStringLiteral(" File locations  "), fraTextPage);
    locations->setObjectName(QStringLiteral("fraLocations"));
    auto *grid = new QGridLayout(locations);
    txtUnsentLocation = lineEdit(locations, "txtUnsentLocation");
    txtUnsentLocation->setText(programFilePath(QStringLiteral("sms-unsent")));
    txtSentLocation = lineEdit(locations, "txtSentLocation");
    txtSentLocation->setText(programFilePath(QStringLiteral("sms-sent")));
    txtErrorLocation = lineEdit(locations, "txtErrorLocation");
    txtErrorLocation->setText(programFilePath(QStringLiteral("sms-error")));
    txtErrorLocation->installEventFilter(this);
    cmdUnsentBrowse = button(locations, "cmdUnsentBrowse", QStringLiteral("&Browse..."));
    cmdSentBrowse = button(locations, "cmdSentBrowse", QStringLiteral("&Browse..."));
    cmdErrorBrowse = button(locations, "cmdErrorBrowse", QStringLiteral("&Browse..."));
    const QList<std::tuple<QString, QLineEdit *, QPushButton *>> rows = {
        {QStringLiteral("Fetch unsent messages from"), txtUnsentLocation, cmdUnsentBrowse},
        {QStringLiteral("Put sent messages in"), txtSentLocation, cmdSentBrowse},
        {QStringLiteral("Put invalid messages in"), txtErrorLocation, cmdErrorBrowse}};
    int r = 0;
    for (const auto &[label, field, browseButton] : rows) {
        browseButton->setToolTip(QStringLiteral("Browse"));
        grid->addWidget(new QLabel(label, locations), r, 0);
        grid->addWidget(field, r, 1);
        grid->addWidget(browseButton, r++, 2);
        connect(browseButton, &QPushButton::clicked, this, [this, f = field] { browse(*f); });
    }

    auto *others = new QGroupBox(QStringLiteral(" Other Settings "), fraTextPage);
    others->setObjectName(QStringLiteral("fraOthers"));
    auto *otherGrid = new QGridLayout(others);
    txtMaxSentItems = lineEdit(others, "txtMaxSentItems");
    txtMaxSentItems->setText(QStringLiteral("1000"));
    txtMaxErrorItems = lineEdit(others, "txtMaxErrorItems");
    txtMaxErrorItems->setText(QStringLiteral("1000"));
    otherGrid->addWidget(new QLabel(QStringLiteral("Maximum items to keep in 'Sent Messages'"), others), 0, 0);
    otherGrid->addWidget(spinRow(others, txtMaxSentItems, 0, QString(), QStringLiteral("UpDown1")), 0, 1);
    otherGrid->addWidget(new QLabel(QStringLiteral("Maximum items to keep in 'Invalid Messages'"), others), 1, 0);
    otherGrid->addWidget(spinRow(others, txtMaxErrorItems, 0, QString(), QStringLiteral("UpDown2")), 1, 1);

    fraSearch = new QGroupBox(QStringLiteral(" File search criteria "), fraTextPage);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    optSearchAll = new QRadioButton(QStringLiteral("Process all Files"), fraSearch);
    optSearchAll->setObjectName(QStringLiteral("optSearchAll"));
    optSearchAll->setChecked(true);
    OptSearchSpecific = new QRadioButton(QStringLiteral("Process files with following extensions"), fraSearch);
    OptSearchSpecific->setObjectName(QStringLiteral("OptSearchSpecific"));
    auto *search = new QButtonGroup(fraSearch);
    search->setObjectName(QStringLiteral("optSearch"));
    search->addButton(optSearchAll);
    search->addButton(OptSearchSpecific);
    txtExtension = lineEdit(fraSearch, "txtExtension", 4);
    txtExtension->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]*")), txtExtension));
    txtExtension->setFixedWidth(64);
    txtExtension->setEnabled(false);
    setButtonFace(*txtExtension, true);
    auto *searchGrid = new QGridLayout(fraSearch);
    searchGrid->addWidget(optSearchAll, 0, 0, 1, 3);
    searchGrid->addWidget(OptSearchSpecific, 1, 0);
    searchGrid->addWidget(txtExtension, 1, 1);
    searchGrid->addWidget(new QLabel(QStringLiteral("(e.g txt, sms)"), fraSearch), 1, 2);
    searchGrid->setColumnStretch(3, 1);
    connect(search, &QButtonGroup::buttonClicked, this, &frmJob::optSearch_Click);

    auto *layout = new QVBoxLayout(fraTextPage);
    layout->addWidget(locations);
    layout->addWidget(others);
    layout->addWidget(fraSearch);
    layout->addStretch();
    return fraTextPage;
}

void frmJob::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        Form_Load();
}

bool frmJob::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(field, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        trapped(QStringLiteral("Error occured. Sub: lblWhatsThis_Click()"), [&] {
            if (watched == lblWhatsThis_FetchControl)
                showTip(*cmbStatus,
                        QStringLiteral("'Fetch control field' determines whether a record from the source table has "
                                       "already been fetched by ORVANTE XUB. This should be a numeric field whose "
                                       "values could be 0 (for unfetched records) or 1 (for fetched records). All "
                                       "new records should have a value of 0 which will be updated by ORVANTE XUB "
                                       "as 1 after the record has been fetched."));
            else if (watched == lblWhatsThis_Identity)
                showTip(*cboIdentity, QStringLiteral("Identity field is a field in the source table ") +
                                          QStringLiteral("which can uniquely identify each record, ") +
                                          QStringLiteral("e.g. an auto-incrementing ID field. ") +
                                          QStringLiteral("Using identity fields enhances the performance of Jobs."));
            else if (watched == lblCloseTipWindow)
                fraWhatsThis->hide();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void frmJob::showTip(QWidget &below, const QString &text)
{
    lblWhatsThis_ToolTip->setText(text);
    // A wrapped label's height follows the panel's width.
    fraWhatsThis->setFixedHeight(fraWhatsThis->layout()->totalHeightForWidth(fraWhatsThis->width()));
    fraWhatsThis->move(below.mapTo(fraStep2, QPoint(0, below.height() + twips(50))));
    fraWhatsThis->raise();
    fraWhatsThis->show();
}

void frmJob::Form_Load()
{
    m_state.LoadedJobName.clear();
    m_state.CurrentPage = 0;
    m_loadComplete = false;
    const bool loaded = trapped(QStringLiteral("Error occured while fetching cloumn names from "
                                               "SMS_MESSAGE_POOL.Sub:Form_Load()"),
                                [this] {
                                    SetFetchType(JobEditorState::Database);
                                    const RuntimeState &s = RuntimeState::instance();
                                    writeFields(SCS::serverDefaults(s.ServerDBType, s.parsed));
                                    if (!GetAccounts()) {
                                        Service::ShowServerMessage(
                                            QStringLiteral("Unable to load connection details.Please view log file "
                                                           "for details"),
                                            Warning);
                                        return;
                                    }
                                    LoadPoolColumns();
                                    m_loadComplete = true;
                                    LoadJob();
                                    m_state.CurrentPage = 1;
                                    ShowWizardPage(1);
                                });
    if (!loaded)
        m_loadComplete = false;
}

bool frmJob::GetAccounts()
{
    return trapped(QStringLiteral("Error occurred while loading accounts.Sub:GetAccounts()"), [this] {
        const QSignalBlocker block(lvwOutAccount);
        lvwOutAccount->clear();
        lvwOutAccount->setColumnCount(1);
        lvwOutAccount->setHeaderLabels({QStringLiteral("Available Connections")});
        IBaseData *data = RuntimeState::instance().BaseData.get();
        if (!data)
            throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                 QStringLiteral("ConsoleData"));
        for (const JobRepository::Account &account : JobRepository::sendingAccounts(*data))
            addCheckItem(*lvwOutAccount, account.key, {account.text});
        ColumnFit::widen(*lvwOutAccount, *lvwOutAccount->header());
    });
}

void frmJob::accountChanged(QTreeWidgetItem *item)
{
    if (item->checkState(0) != Qt::Checked)
        return;
    const QSignalBlocker block(lvwOutAccount);
    for (int i = 0; i < lvwOutAccount->topLevelItemCount(); ++i)
        lvwOutAccount->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    item->setCheckState(0, Qt::Checked);
    lvwOutAccount->setCurrentItem(item);
}

void frmJob::LoadPoolColumns()
{
    const RuntimeState &s = RuntimeState::instance();
    m_mapping->setPoolColumns(SourceCatalog::poolColumns(s.ServerDBString, s.ServerDBType));
    // The queue's type names are not cut.
    QFont bold = vsfMapping->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int typeWidth = twips(1200);
    for (int row = 0; row < m_mapping->rowCount(); ++row)
        typeWidth = std::max(typeWidth, metrics.horizontalAdvance(m_mapping->text(row, MappingModel::DestinationType)) + 12);
    vsfMapping->setColumnWidth(MappingModel::DestinationType, typeWidth);
    if (m_mapping->rowCount() > 0)
        vsfMapping->setCurrentIndex(m_mapping->index(0, 0));
}

void frmJob::LoadJob()
{
    if (m_state.isNewJob())
        return;
    setWindowTitle(QStringLiteral("Modify Job"));
    m_loadComplete = false;
    try {
        const std::optional<JobRepository::Job> job = m_repository->load(ConfigSql::requiredId(m_state.Job_id));
        if (!job)
            throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                      "deleted."),
                                 QStringLiteral("LoadJob"));
        m_state.LoadedJobName = job->name;
        txtJobName->setText(job->name);
        chkAutostart->setChecked(job->autostart);
        if (job->type == 1 || job->type == 2) {
            optFetchType->button(job->type - 1)->setChecked(true);
            SetFetchType(job->type - 1);
        }
        if (job->outAccountId != 0) {
            QTreeWidgetItem *entry =
                findItem(*lvwOutAccount, QStringLiteral("AC") + QString::number(job->outAccountId));
            if (entry)
                entry->setCheckState(0, Qt::Checked);
            else
                Service::LogLine(QStringLiteral("The connection ") + QString::number(job->outAccountId) +
                                 QStringLiteral(" of the job ") + job->name +
                                 QStringLiteral(" is not available for sending; no connection is checked."));
        }
        m_state.readSettings(job->type, job->settings);
        txtDBPollInterval->setText(m_state.interval);
        m_loadComplete = true;
        if (job->type != 1) {
            SSTab1->setCurrentIndex(JobEditorState::TextFiles);
            txtUnsentLocation->setText(m_state.unsent);
            txtSentLocation->setText(m_state.sent);
            txtErrorLocation->setText(m_state.error);
            (m_state.allFiles ? optSearchAll : OptSearchSpecific)->setChecked(true);
            optSearch_Click();
            txtExtension->setText(m_state.extension);
            txtMaxSentItems->setText(m_state.maxSent);
            txtMaxErrorItems->setText(m_state.maxError);
            return;
        }
        loadDatabaseSource(*job);
    } catch (...) {
        Service::LogErrorDetails(LoadErrorText);
    }
}

void frmJob::loadDatabaseSource(const JobRepository::Job &job)
{
    const JobSettings settings(job.settings);
    const JobSettings::DatabaseJob stored = settings.databaseJob();
    SCS::Fields f = fields();
    switch (SCS::ParseSourceConnectionString(stored.connectionString, stored.dbType, f)) {
    case SCS::ParseResult::TooFewParts:
        Service::ShowServerMessage(QStringLiteral("Data source is not valid."), Warning);
        return;
    case SCS::ParseResult::FoxPro:
        Service::ShowServerMessage(SCS::unsupportedText(), Warning);
        return;
    case SCS::ParseResult::Filled: {
        writeFields(f);
        m_storedSource = StoredSource{fields(), job.settings};
        const WaitCursor hourglass;
        if (!testSource(f, false))
            Service::AppendLogLine(RuntimeState::instance().ServerLogFile,
                                   QStringLiteral("Could not connect to the specified source database."));
        break;
    }
    case SCS::ParseResult::OtherKind:
        break;
    }
    closeSource();
    m_source = std::make_unique<DbConnection>();
    m_source->setConnectTimeout(15);
    if (!m_state.SourceConnectionString.isEmpty()) {
        const WaitCursor hourglass;
        m_source->open(stored.connectionString);
    }
    cmdRefresh_Click();

    // Each step on its own: a stored name the lists lack leaves its list empty.
    auto choose = [](QComboBox &list, const QString &text) {
        const int at = list.findText(text);
        if (at >= 0)
            list.setCurrentIndex(at);
        return at >= 0;
    };
    if (choose(*cmbSourceTable, m_state.tableName))
        cmbSourceTable_Click();
    choose(*cmbStatus, m_state.statusColumn);
    if (!m_state.idColumn.isEmpty())
        choose(*cboIdentity, m_state.idColumn);
    if (cmbSourceTable->currentIndex() >= 0)
        m_mapping->applyMapping(settings);
    else
        m_mapping->setSourceList(SourceCatalog::emptySourceList());
    if (m_mapping->rowCount() > 0)
        vsfMapping->setCurrentIndex(m_mapping->index(0, 0));
}

void frmJob::SetFetchType(int type)
{
    m_state.fetchType = type == JobEditorState::TextFiles ? JobEditorState::TextFiles : JobEditorState::Database;
    const bool database = m_state.fetchType == JobEditorState::Database;
    SSTab1->widget(JobEditorState::Database)->setEnabled(database);
    fraTextPage->setEnabled(!database);
    SSTab1->setCurrentIndex(m_state.fetchType);
}

void frmJob::ShowWizardPage(int page)
{
    trapped(
        QStringLiteral("Error occurred while loading page"),
        [&] {
            cmdNext->setText(QStringLiteral("Next >>"));
            fraWizard->setCurrentIndex(page - 1);
            cmdPrevious->setEnabled(page > 1);
            cmdNext->setEnabled(page < 3);
            lblLegend->setVisible(page == 3);
            if (page == 3)
                cmdNext->setText(QStringLiteral("Click OK below"));
        },
        true);
}

bool frmJob::CheckWizardPage(int page)
{
    if (page == 1) {
        const WaitCursor hourglass;
        if (testSource(fields(), false)) {
            closeSource();
            m_source = std::make_unique<DbConnection>();
            m_source->setConnectTimeout(15);
            m_source->open(m_state.SourceConnectionString);
            return true;
        }
        Service::ShowServerMessage(QStringLiteral("Invalid source database settings. Cannot proceed."), Warning);
        return false;
    }
    if (page == 2) {
        if (cmbSourceTable->currentText().trimmed().isEmpty()) {
            Service::ShowServerMessage(QStringLiteral("Please select source table."), Warning);
            return false;
        }
        if (cmbStatus->currentText().isEmpty()) {
            Service::ShowServerMessage(QStringLiteral("Please select status column."), Warning);
            return false;
        }
    }
    return true;
}

void frmJob::cmdNext_Click()
{
    trapped(QStringLiteral("Error occured. Sub: cmdNext_Click()"), [this] {
        if (m_state.CurrentPage > 2 || !CheckWizardPage(m_state.CurrentPage))
            return;
        ShowWizardPage(++m_state.CurrentPage);
    });
}

void frmJob::cmdPrevious_Click()
{
    trapped(QStringLiteral("Error occured. Sub: cmdPrevious_Click()"), [this] {
        if (m_state.CurrentPage < 2)
            return;
        ShowWizardPage(--m_state.CurrentPage);
    });
}

void frmJob::optDatabase_Click(int index)
{
    trapped(QStringLiteral("Error occured. Sub: optDatabase_Click()"), [&] { fraKinds->setCurrentIndex(index); });
}

void frmJob::cmdTest_Click(int kind)
{
    trapped(QStringLiteral("Error occured. Sub: cmdTest_Click()"), [&] {
        SCS::Fields f = fields();
        f.kind = kind;
        const WaitCursor hourglass;
        testSource(f, true);
    });
}

bool frmJob::testSource(const SourceConnectionStrings::Fields &f, bool showMessage)
{
    const bool ok = SCS::testFields(m_state, f, showMessage);
    m_testedFields = ok ? std::optional<SCS::Fields>(f) : std::nullopt;
    return ok;
}

JobEditorState frmJob::checkedState()
{
    if (m_state.fetchType != JobEditorState::Database)
        return m_state;
    const SCS::Fields shown = fields();
    if (!m_state.SourceConnectionString.isEmpty() && m_testedFields == shown)
        return m_state;
    // Unchanged stored settings are kept as they are, reached or not.
    if (m_storedSource && m_storedSource->fields == shown && m_state.SourceConnectionString.isEmpty()) {
        JobEditorState kept = m_state;
        kept.keepStoredSource(m_storedSource->settings);
        return kept;
    }
    // Settings changed since their test are tested again, so the string saved is theirs.
    if (m_testedFields && *m_testedFields != shown) {
        const WaitCursor hourglass;
        testSource(shown, false);
    }
    return m_state;
}

void frmJob::cmdRefresh_Click()
{
    if (m_state.SourceConnectionString.isEmpty()) {
        trapped(QStringLiteral("Error occured. Sub: cmdRefresh_Click()"), [] {
            Service::ShowServerMessage(QStringLiteral("Source database not selected."), Warning);
        });
        return;
    }
    trapped(
        QStringLiteral("Error ocurred while refreshing source database tables"),
        [this] {
            LoadPoolColumns();
            if (!m_source || !m_source->isOpen())
                throw ErrorException(3709, QStringLiteral("The connection cannot be used to perform this operation. "
                                                          "It is either closed or invalid in this context."),
                                     QStringLiteral("cmdRefresh_Click"));
            const QStringList tables = SourceCatalog::tables(*m_source, m_state.SourceDBType);
            cmbSourceTable->clear();
            cmbSourceTable->addItems(tables);
            cmbSourceTable->setCurrentIndex(-1);
            m_mapping->setSourceList(SourceCatalog::emptySourceList());
            cmbStatus->clear();
            cboIdentity->clear();
        },
        true);
}

void frmJob::cmbSourceTable_Click()
{
    const QString table = cmbSourceTable->currentText();
    trapped(QStringLiteral("Error ocurred while fetching columns from source table.Sub:cmbSourceTable_Change()"),
            [&] {
                // The agent would refuse the name; it goes into no statement.
                if (!SourceCatalog::isIdentifier(table)) {
                    Service::ShowServerMessage(SourceCatalog::identifierWarning(table), Warning);
                    return;
                }
                if (!m_source)
                    throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                         QStringLiteral("cmbSourceTable_Change"));
                const auto columns = SourceCatalog::columns(*m_source, m_state.SourceDBType, table);
                if (!columns)
                    return;
                QStringList names;
                for (const SourceCatalog::Column &c : *columns)
                    names << c.name;
                std::sort(names.begin(), names.end(),
                          [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
                cmbStatus->clear();
                cmbStatus->addItems(names);
                cmbStatus->setCurrentIndex(-1);
                cboIdentity->clear();
                cboIdentity->addItem(QString());
                cboIdentity->addItems(names);
                cboIdentity->setCurrentIndex(-1);
                m_state.SourceColumns = SourceCatalog::sourceColumns(*columns);
                m_mapping->setSourceColumns(m_state.SourceColumns);
                m_mapping->setSourceList(SourceCatalog::sourceListText(*columns));
                m_mapping->setEditable(true);
            });
}

void frmJob::browse(QLineEdit &field)
{
    trapped(QStringLiteral("Error occured. Sub: cmdBrowse_Click()"), [&] {
        const QString chosen = pickFolder(field.text());
        if (!chosen.isEmpty())
            field.setText(chosen);
    });
}

void frmJob::optSearch_Click()
{
    trapped(QStringLiteral("Error occured. Sub: optSearch_Click()"), [this] {
        const bool specific = OptSearchSpecific->isChecked();
        if (!specific)
            txtExtension->clear();
        txtExtension->setEnabled(specific);
        setButtonFace(*txtExtension, !specific);
    });
}

SourceConnectionStrings::Fields frmJob::fields() const
{
    SCS::Fields f;
    f.kind = optDatabase->checkedId();
    f.oracleUser = txtORACLEUser->text();
    f.oraclePassword = txtORACLEPassword->text();
    f.oracleHost = txtORACLEHostName->text();
    f.oracleService = txtORACLEServiceName->text();
    f.oraclePort = txtORACLEPort->text();
    f.sqlServer = txtSQLServer->text();
    f.sqlCatalog = txtSQLCatalog->text();
    f.sqlUser = txtSQLUser->text();
    f.sqlPassword = txtSQLPassword->text();
    f.mysqlServer = txtMYSQLServer->text();
    f.mysqlDatabase = txtMYSQLDatabase->text();
    f.mysqlPort = txtMYSQLPort->text();
    f.mysqlUid = txtMYSQLUid->text();
    f.mysqlPassword = txtMYSQLPassword->text();
    return f;
}

void frmJob::writeFields(const SourceConnectionStrings::Fields &f)
{
    optDatabase->button(f.kind)->setChecked(true);
    optDatabase_Click(f.kind);
    txtORACLEUser->setText(f.oracleUser);
    txtORACLEPassword->setText(f.oraclePassword);
    txtORACLEHostName->setText(f.oracleHost);
    txtORACLEServiceName->setText(f.oracleService);
    txtORACLEPort->setText(f.oraclePort);
    txtSQLServer->setText(f.sqlServer);
    txtSQLCatalog->setText(f.sqlCatalog);
    txtSQLUser->setText(f.sqlUser);
    txtSQLPassword->setText(f.sqlPassword);
    txtMYSQLServer->setText(f.mysqlServer);
    txtMYSQLDatabase->setText(f.mysqlDatabase);
    txtMYSQLPort->setText(f.mysqlPort);
    txtMYSQLUid->setText(f.mysqlUid);
    txtMYSQLPassword->setText(f.mysqlPassword);
}

void frmJob::readControls()
{
    JobEditorState &s = m_state;
    s.jobName = txtJobName->text();
    s.fetchType = optFetchType->checkedId();
    s.interval = txtDBPollInterval->text();
    s.autostart = chkAutostart->isChecked();
    s.accountKey.clear();
    for (int i = 0; i < lvwOutAccount->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwOutAccount->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            s.accountKey = item->data(0, Qt::UserRole).toString();
    }
    s.tableName = cmbSourceTable->currentIndex() >= 0 ? cmbSourceTable->currentText() : QString();
    s.statusColumn = cmbStatus->currentIndex() >= 0 ? cmbStatus->currentText() : QString();
    s.idColumn = cboIdentity->currentText();
    s.mapping = m_mapping->mappingRows();
    s.unsent = txtUnsentLocation->text();
    s.sent = txtSentLocation->text();
    s.error = txtErrorLocation->text();
    s.allFiles = optSearchAll->isChecked();
    s.extension = txtExtension->text();
    s.maxSent = txtMaxSentItems->text();
    s.maxError = txtMaxErrorItems->text();
}

void frmJob::cmdOK_Click()
{
    trapped(SaveErrorText, [this] {
        if (refuseIncompleteLoad(m_loadComplete))
            return;
        readControls();
        const JobEditorState state = checkedState();
        ValidationResult checked;
        const auto nameInUse = [this](const QString &name) { return m_repository->nameInUse(name); };
        const bool ran = trapped(
            ValidateErrorText,
            [&] {
                if (m_state.fetchType == JobEditorState::Database) {
                    checked = DatabaseJobValidator(nameInUse).Validate_Data(state);
                } else {
                    TextJobValidator::Lookups lookups;
                    lookups.nameInUse = nameInUse;
                    lookups.askYesNo = [](const QString &question) {
                        return MessageSink::instance().show(question, MessageSink::YesNo, QStringLiteral("QOVA")) ==
                               MessageSink::Yes;
                    };
                    lookups.testFolderWrite = testFolderWrite;
                    checked = TextJobValidator(lookups).ValidateTextJob(state);
                }
            },
            true);
        if (!ran)
            return;
        if (!checked.ok) {
            showResult(*this, checked);
            return;
        }
        if (!SaveJob(state))
            return;
        const bool isNew = m_state.isNewJob();
        accept();
        refreshConsole(m_console, isNew);
    });
}

bool frmJob::SaveJob(const JobEditorState &state)
{
    JobRepository::Saved saved;
    if (!trapped(SaveErrorText, [&] { saved = m_repository->save(state); }, true))
        return false;
    if (saved.running)
        Service::ShowServerMessage(
            QStringLiteral("ORVANTE XUB has detected that this Job is currently in a running state. ") +
                QStringLiteral("All the changes you have made will take effect only after this Job is ") +
                QStringLiteral("stopped once and then restarted."),
            Warning);
    return true;
}

void frmJob::closeSource()
{
    if (m_source)
        m_source->close();
    m_source.reset();
}

void frmJob::done(int result)
{
    closeSource();
    QDialog::done(result);
}
