#include "server/config/frmAccount.h"

#include "common/CallerIdentity.h"
#include "platform/registry/RegistryFile.h"
#include "server/config/ConfigSql.h"
#include "server/config/ConnectionValidator.h"
#include "server/config/SerialPortLines.h"
#include "server/config/frmSerialPorts.h"
#include "server/console/ConsoleRefresh.h"
#include "server/console/IBaseData.h"
#include "server/console/WaitCursor.h"
#include "server/editing/EditorSupport.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "util/TextReaders.h"
#include "widgets/ColumnFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EditorSupport;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QStringList BindModes{QStringLiteral("Transmitter"), QStringLiteral("Receiver"), QStringLiteral("Transceiver")};
const QStringList TonNames{QStringLiteral("tonUNKNOWN"),         QStringLiteral("tonInternational"),
                           QStringLiteral("tonNational"),        QStringLiteral("tonNetwork_Specific"),
                           QStringLiteral("tonSubscriber_Number"), QStringLiteral("tonAlphaNumeric"),
                           QStringLiteral("tonAbbreviated")};
const QStringList NpiNames{QStringLiteral("npiUNKNOWN"),  QStringLiteral("npiISDN"),     QStringLiteral("npiData"),
                           QStringLiteral("npiTelex"),    QStringLiteral("npiLandMobile"), QStringLiteral("npiNational"),
                           QStringLiteral("npiPrivate"),  QStringLiteral("npiERMES"),    QStringLiteral("npiInternet"),
                           QStringLiteral("npiWAPClientId")};

QLineEdit *numberBox(QWidget *parent, const char *name, int maxLength, bool blockDecimals = true)
{
    QLineEdit *edit = lineEdit(parent, name, maxLength);
    NumericBoxFilter::install(*edit, blockDecimals);
    return edit;
}

QComboBox *fixedList(QWidget *parent, const char *name, const QStringList &items)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    return list;
}

void choose(QComboBox &list, const QString &text)
{
    list.setCurrentIndex(list.findText(text));
}

// A box, its up-down control and the unit label after it, in one row.
QWidget *spinRow(QWidget *parent, QLineEdit *edit, int maximum, const QString &unit = QString())
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit->setParent(row);
    edit->setFixedWidth(56);
    layout->addWidget(edit);
    layout->addWidget(upDown(*edit, 0, maximum));
    if (!unit.isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(new QLabel(unit, row));
    }
    layout->addStretch();
    return row;
}

QString seconds()
{
    return QStringLiteral("Second (s)");
}

} // namespace

frmAccount::frmAccount(ConsoleRefresh &console, QWidget *parent) : QDialog(parent), m_console(console)
{
    setObjectName(QStringLiteral("frmAccount"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    RuntimeState &s = RuntimeState::instance();
    if (s.BaseData)
        m_repository = std::make_unique<ConnectionRepository>(*s.BaseData, s.ServerDBString, s.SysUserID);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("fraContent"));
    auto *main = new QVBoxLayout(content);

    auto *top = new QHBoxLayout;
    auto *fraConnection = new QGroupBox(QStringLiteral(" Connection Information "), content);
    auto *connectionForm = new QFormLayout(fraConnection);
    txtName = lineEdit(fraConnection, "txtName", 50);
    connectionForm->addRow(QStringLiteral("Connection name"), txtName);
    optAccountType = new QButtonGroup(this);
    auto *types = new QVBoxLayout;
    const QStringList captions{QStringLiteral("GSM Device"), QStringLiteral("SMPP Gateway"),
                               QStringLiteral("HTTPS Gateway")};
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(captions.at(i), fraConnection);
        option->setObjectName(QStringLiteral("optAccountType%1").arg(i));
        optAccountType->addButton(option, i);
        types->addWidget(option);
    }
    optAccountType->button(1)->setChecked(true);
    connectionForm->addRow(QStringLiteral("Connection type"), types);
    top->addWidget(fraConnection, 1);

    auto *fraOther = new QGroupBox(QStringLiteral(" Other Settings "), content);
    auto *otherLayout = new QFormLayout(fraOther);
    txtTryCount = numberBox(fraOther, "txtTryCount", 2);
    otherLayout->addRow(QStringLiteral("Retry attempts for failed messages"), spinRow(fraOther, txtTryCount, 99));
    chkAutostart = checkBox(fraOther, "chkAutostart", QStringLiteral("Auto start connection when Server starts"));
    otherLayout->addRow(chkAutostart);
    cmdManageUsers = button(fraOther, "cmdManageUsers", QStringLiteral("&Manage User Rights"));
    otherLayout->addRow(cmdManageUsers);
    top->addWidget(fraOther, 1);
    main->addLayout(top);

    fraTypeSettings = new QStackedWidget(content);
    fraTypeSettings->setObjectName(QStringLiteral("fraTypeSettings"));
    buildGsmFrame();
    buildSmppFrame();
    buildHttpsFrame();
    main->addWidget(fraTypeSettings);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = button(content, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(content, "cmdCancel", QStringLiteral("&Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    main->addLayout(buttons);

    buildUserRights();

    // The window is wider than its content: the user rights frame lies past
    // the normal width until "Manage User Rights" widens the window.
    const int normal = twips(GrantLists::SnapIn::NormalWidth);
    content->setFixedWidth(normal);
    content->adjustSize();
    const int height = content->sizeHint().height();
    content->setGeometry(0, 0, normal, height);
    fraUserRights->setGeometry(normal, 8, twips(GrantLists::SnapIn::WideWidth) - normal - 8, height - 16);
    setFixedSize(normal, height);

    tmrSnapIn = new QTimer(this);
    tmrSnapIn->setObjectName(QStringLiteral("tmrSnapIn"));
    tmrSnapIn->setInterval(1);

    connect(optAccountType, &QButtonGroup::idClicked, this, [this](int id) { ShowTypeFrame(id + 1); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDispDeviceInfo, &QPushButton::clicked, this, [this] { cmdDispDeviceInfo_Click(); });
    connect(cmdShowPorts, &QPushButton::clicked, this, [this] { cmdShowPorts_Click(); });
    connect(cmdManageUsers, &QPushButton::clicked, this, [this] { cmdManageUsers_Click(); });
    connect(tmrSnapIn, &QTimer::timeout, this, [this] { tmrSnapIn_Timer(); });
    connect(cboBindMode, &QComboBox::textActivated, this, [this](const QString &mode) { modeChosen(mode); });
    connect(cboOperatingMode, &QComboBox::textActivated, this, [this](const QString &mode) { modeChosen(mode); });
    connect(lvwUsers->header(), &QHeaderView::sectionClicked, this, [this](int column) { lvwUsers_ColumnClick(column); });

    writeForm(ConnectionForm{});
}

frmAccount::~frmAccount() = default;

void frmAccount::buildGsmFrame()
{
    fraGSMSettings = new QGroupBox(QStringLiteral(" GSM Device Information "), fraTypeSettings);
    fraGSMSettings->setObjectName(QStringLiteral("fraGSMSettings"));
    auto *layout = new QHBoxLayout(fraGSMSettings);
    auto *fields = new QFormLayout;
    cboCOMPort = new QComboBox(fraGSMSettings);
    cboCOMPort->setObjectName(QStringLiteral("cboCOMPort"));
    cboCOMPort->setEditable(true);
    cboCOMPort->setMinimumWidth(140);
    cmdShowPorts = button(fraGSMSettings, "cmdShowPorts", QStringLiteral("Select Port ..."));
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(cboCOMPort);
    portRow->addWidget(cmdShowPorts);
    fields->addRow(QStringLiteral("Connected on Port "), portRow);
    cboOperatingMode = fixedList(fraGSMSettings, "cboOperatingMode", BindModes);
    fields->addRow(QStringLiteral("Operating mode "), cboOperatingMode);
    txtDataPollIntervalPhone = numberBox(fraGSMSettings, "txtDataPollIntervalPhone", 4);
    fields->addRow(QStringLiteral("Check for messages every "),
                   spinRow(fraGSMSettings, txtDataPollIntervalPhone, 9999, seconds()));
    txtEnquireIntervalPhone = numberBox(fraGSMSettings, "txtEnquireIntervalPhone", 4);
    fields->addRow(QStringLiteral("Check connection every"),
                   spinRow(fraGSMSettings, txtEnquireIntervalPhone, 9999, seconds()));
    txtPhoneDelay = numberBox(fraGSMSettings, "txtPhoneDelay", 5);
    fields->addRow(QStringLiteral("Use synchronization delay"),
                   spinRow(fraGSMSettings, txtPhoneDelay, ConnectionValidator::MaxPhoneDelay,
                           QStringLiteral("Milliseconds")));
    chkActivateLogPhone = checkBox(fraGSMSettings, "chkActivateLogPhone", QStringLiteral("Maintain a log for this connection"));
    fields->addRow(chkActivateLogPhone);
    txtIMEI = numberBox(fraGSMSettings, "txtIMEI", 50);
    txtIMEI->hide();
    cmdDispDeviceInfo = button(fraGSMSettings, "cmdDispDeviceInfo", QStringLiteral("&Test GSM Device Connection"));
    fields->addRow(cmdDispDeviceInfo);
    layout->addLayout(fields, 1);

    fraGSMDeviceID = new QGroupBox(QStringLiteral("Detected GSM Device"), fraGSMSettings);
    fraGSMDeviceID->setObjectName(QStringLiteral("fraGSMDeviceID"));
    auto *device = new QFormLayout(fraGSMDeviceID);
    const auto shown = [this, device](const char *name, const QString &label) {
        QLineEdit *edit = lineEdit(fraGSMDeviceID, name);
        edit->setReadOnly(true);
        setButtonFace(*edit, true);
        device->addRow(label, edit);
        return edit;
    };
    txtDevicePORT = shown("txtDevicePORT", QStringLiteral("Port"));
    txtDeviceIMEI = shown("txtDeviceIMEI", QStringLiteral("IMEI Number"));
    txtDeviceMAKE = shown("txtDeviceMAKE", QStringLiteral("Make"));
    txtDeviceMODEL = shown("txtDeviceMODEL", QStringLiteral("Model"));
    txtDeviceSWver = shown("txtDeviceSWver", QStringLiteral("Software ver."));
    txtDeviceMemorySupport = shown("txtDeviceMemorySupport", QStringLiteral("Supported memory"));
    txtDeviceMemoryStatus = shown("txtDeviceMemoryStatus", QStringLiteral("Memory status"));
    layout->addWidget(fraGSMDeviceID, 1);
    fraTypeSettings->addWidget(fraGSMSettings);
}

void frmAccount::buildSmppFrame()
{
    fraSMPPSettings = new QGroupBox(QStringLiteral(" SMPP Gateway Information "), fraTypeSettings);
    fraSMPPSettings->setObjectName(QStringLiteral("fraSMPPSettings"));
    auto *layout = new QGridLayout(fraSMPPSettings);

    auto *location = new QGroupBox(QStringLiteral(" SMSC location and settings "), fraSMPPSettings);
    auto *l = new QFormLayout(location);
    txtSMSCIP = numberBox(location, "txtSMSCIP", 15, false);
    l->addRow(QStringLiteral("Host IP"), txtSMSCIP);
    txtSMSCPort = numberBox(location, "txtSMSCPort", 5);
    l->addRow(QStringLiteral("Port"), txtSMSCPort);
    cboBindMode = fixedList(location, "cboBindMode", BindModes);
    l->addRow(QStringLiteral("Bind Mode"), cboBindMode);
    cboSMPPversion = fixedList(location, "cboSMPPversion", {QStringLiteral("3.4"), QStringLiteral("3.3")});
    l->addRow(QStringLiteral("SMPP version"), cboSMPPversion);
    txtESMEType = lineEdit(location, "txtESMEType", 13);
    l->addRow(QStringLiteral("System Type"), txtESMEType);
    txtUserName = lineEdit(location, "txtUserName", 16);
    l->addRow(QStringLiteral("Username"), txtUserName);
    txtPassword = lineEdit(location, "txtPassword", 10);
    txtPassword->setEchoMode(QLineEdit::Password);
    l->addRow(QStringLiteral("Password"), txtPassword);
    txtBindTimeOut = numberBox(location, "txtBindTimeOut", 3);
    l->addRow(QStringLiteral("Bind Timeout"), spinRow(location, txtBindTimeOut, 999, seconds()));
    layout->addWidget(location, 0, 0);

    auto *addressing = new QGroupBox(QStringLiteral(" Source and Destination Addressing "), fraSMPPSettings);
    auto *a = new QFormLayout(addressing);
    cboSourceTON = fixedList(addressing, "cboSourceTON", TonNames);
    a->addRow(QStringLiteral("Source TON"), cboSourceTON);
    cboSourceNPI = fixedList(addressing, "cboSourceNPI", NpiNames);
    a->addRow(QStringLiteral("Source NPI"), cboSourceNPI);
    txtSourceAddr = lineEdit(addressing, "txtSourceAddr", 21);
    a->addRow(QStringLiteral("Source Address"), txtSourceAddr);
    txtESMEShortCode = lineEdit(addressing, "txtESMEShortCode", 41);
    a->addRow(QStringLiteral("Address Range"), txtESMEShortCode);
    cboDestTON = fixedList(addressing, "cboDestTON", TonNames);
    a->addRow(QStringLiteral("Destination TON"), cboDestTON);
    cboDestNPI = fixedList(addressing, "cboDestNPI", NpiNames);
    a->addRow(QStringLiteral("Destination NPI"), cboDestNPI);
    layout->addWidget(addressing, 0, 1);

    auto *others = new QGroupBox(QStringLiteral(" Others "), fraSMPPSettings);
    auto *o = new QGridLayout(others);
    const auto addOther = [others, o](int row, int column, const QString &label, QWidget *field) {
        o->addWidget(new QLabel(label, others), row, column * 2);
        o->addWidget(field, row, column * 2 + 1);
    };
    txtDataPollInterval = numberBox(others, "txtDataPollInterval", 4);
    addOther(0, 0, QStringLiteral("Send messages every"), spinRow(others, txtDataPollInterval, 9999, seconds()));
    txtEnquireInterval = numberBox(others, "txtEnquireInterval", 4);
    addOther(1, 0, QStringLiteral("Send Enquire Link every"), spinRow(others, txtEnquireInterval, 9999, seconds()));
    txtMessagePerSecond = numberBox(others, "txtMessagePerSecond", 5);
    addOther(2, 0, QStringLiteral("Messages / Second"), spinRow(others, txtMessagePerSecond, 99999));
    txtRetryCount = numberBox(others, "txtRetryCount", 4);
    addOther(0, 1, QStringLiteral("Reconnection attempts"), spinRow(others, txtRetryCount, 9999));
    txtRetryInterval = numberBox(others, "txtRetryInterval", 4);
    addOther(1, 1, QStringLiteral("Reconnection interval"), spinRow(others, txtRetryInterval, 9999, seconds()));
    chkActivateLog = checkBox(others, "chkActivateLog", QStringLiteral("Maintain a log for this connection"));
    o->addWidget(chkActivateLog, 2, 2, 1, 2);
    txtMessageLength = lineEdit(others, "txtMessageLength");
    txtMessageLength->setEnabled(false);
    txtMessageLength->hide();
    chkUseTLV = checkBox(others, "chkUseTLV", QStringLiteral("Send using TLV"));
    chkUseTLV->hide();
    layout->addWidget(others, 1, 0, 1, 2);
    fraTypeSettings->addWidget(fraSMPPSettings);
}

void frmAccount::buildHttpsFrame()
{
    fraHTTPSGatewaySettings = new QGroupBox(QStringLiteral("HTTPS Gateway Information"), fraTypeSettings);
    fraHTTPSGatewaySettings->setObjectName(QStringLiteral("fraHTTPSGatewaySettings"));
    auto *layout = new QGridLayout(fraHTTPSGatewaySettings);
    layout->addWidget(new QLabel(QStringLiteral("URL"), fraHTTPSGatewaySettings), 0, 0, Qt::AlignTop);
    txtURL = new QPlainTextEdit(fraHTTPSGatewaySettings);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setFixedHeight(54);
    layout->addWidget(txtURL, 0, 1, 1, 3);
    auto *example = new QLabel(QStringLiteral(
        "<b>Example:</b> http://sms.example.com:<b>&lt;port&gt;</b>/?user=<b>&lt;username&gt;</b>&amp;password="
        "<b>&lt;password&gt;</b>&amp;PhoneNumber=<b>&lt;recipients&gt;</b>&amp;Text=<b>&lt;messagetext&gt;</b>"
        "&amp;Sender=ExampleCo"), fraHTTPSGatewaySettings);
    example->setWordWrap(true);
    layout->addWidget(example, 1, 1, 1, 3);
    auto *f = new QFormLayout;
    txtHTTPSUserName = lineEdit(fraHTTPSGatewaySettings, "txtHTTPSUserName", 16);
    f->addRow(QStringLiteral("Username"), txtHTTPSUserName);
    txtHTTPSPassword = lineEdit(fraHTTPSGatewaySettings, "txtHTTPSPassword", 10);
    txtHTTPSPassword->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Password"), txtHTTPSPassword);
    layout->addLayout(f, 2, 1);
    auto *g = new QFormLayout;
    txtHTTPSPort = numberBox(fraHTTPSGatewaySettings, "txtHTTPSPort", 10);
    g->addRow(QStringLiteral("Port"), txtHTTPSPort);
    txtCountryPrefix = numberBox(fraHTTPSGatewaySettings, "txtCountryPrefix", 10);
    g->addRow(QStringLiteral("Country Prefix"), txtCountryPrefix);
    layout->addLayout(g, 2, 2);
    auto *note = new QLabel(
        QStringLiteral("<b>Note:</b> A typical HTTP based SMS posting URL is shown above. The sections in bold are the "
                       "placeholders which will be filled with required values at runtime. Please include them as "
                       "shown, in your HTTP base SMS url else your messages will not be sent."),
        fraHTTPSGatewaySettings);
    note->setWordWrap(true);
    layout->addWidget(note, 3, 1, 1, 3);
    layout->setRowStretch(4, 1);
    fraTypeSettings->addWidget(fraHTTPSGatewaySettings);
}

void frmAccount::buildUserRights()
{
    fraUserRights = new QGroupBox(QStringLiteral(" User Rights Management "), this);
    fraUserRights->setObjectName(QStringLiteral("fraUserRights"));
    auto *layout = new QVBoxLayout(fraUserRights);
    lvwUsers = new QTreeWidget(fraUserRights);
    lvwUsers->setObjectName(QStringLiteral("lvwUsers"));
    lvwUsers->setRootIsDecorated(false);
    lvwUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwUsers->header()->setSectionsClickable(true);
    layout->addWidget(lvwUsers);
}

void frmAccount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        Form_Load();
}

void frmAccount::Form_Load()
{
    m_loadedName.clear();
    const bool isNew = m_accountId.trimmed().isEmpty();
    m_loadComplete = isNew;
    setWindowTitle(isNew ? QStringLiteral("New Connection") : QStringLiteral("Modify Connection"));
    trapped(QStringLiteral("Error occured while loading Connection data"), [&] {
        if (isNew)
            ShowTypeFrame(ConnectionForm::SmppGateway);
        LoadConnection();
        placeWindow();
    });
}

void frmAccount::placeWindow()
{
    const QScreen *display = screen();
    const QRect area = display ? display->availableGeometry() : QRect(0, 0, 1024, 768);
    m_snapIn = GrantLists::SnapIn::centred(area.width() * 15);
    m_top = area.top() + (area.height() - height()) / 2;
    move(area.left() + twips(m_snapIn.left), m_top);
}

void frmAccount::LoadConnection()
{
    cboCOMPort->clear();
    cboCOMPort->addItems(SerialPortLines::portNames(RegistryFile::defaultPath()));
    cboCOMPort->setEditText(QString());
    LoadUsers();
    ConfigSql::requireObject(m_repository.get(), "ConsoleData");
    if (m_accountId.trimmed().isEmpty())
        return;
    m_loadedName.clear();
    const ConnectionRepository::Loaded loaded = m_repository->load(m_accountId);
    if (loaded.found) {
        writeForm(loaded.form);
        m_loadedName = loaded.loadedName;
        if (loaded.form.type == ConnectionForm::GsmDevice && loaded.state == 1)
            cmdDispDeviceInfo->setEnabled(false);
        MarkUsers(ConfigSql::requiredId(m_accountId));
    }
    m_loadComplete = true;
}

void frmAccount::LoadUsers()
{
    lvwUsers->clear();
    lvwUsers->setColumnCount(2);
    lvwUsers->setHeaderLabels({QStringLiteral("Available users"), QStringLiteral("Administrator")});
    lvwUsers->setColumnWidth(0, int(lvwUsers->width() * 0.6));
    lvwUsers->setColumnWidth(1, int(lvwUsers->width() * 0.35));
    if (!m_repository)
        return;
    try {
        for (const GrantLists::Item &user : m_repository->users())
            addCheckItem(*lvwUsers, user.key, {user.text, user.administrator});
        ColumnFit::widen(*lvwUsers, *lvwUsers->header());
    } catch (...) {
        logTrapped(QStringLiteral("Error occurred while loading Users.Sub:LoadUsers()"), false);
        throw;
    }
}

void frmAccount::MarkUsers(qint32 accountId)
{
    try {
        checkItems(*lvwUsers, m_repository->userMarks(accountId));
    } catch (...) {
        logTrapped(QStringLiteral("Error while marking Users mapped to account.Sub:"), false);
        throw;
    }
}

int frmAccount::GetConnectionType() const
{
    for (int i = 0; i < 3; ++i) {
        if (optAccountType->button(i)->isChecked())
            return i + 1;
    }
    return 0;
}

void frmAccount::ShowTypeFrame(int type)
{
    if (type >= 1 && type <= 3)
        fraTypeSettings->setCurrentIndex(type - 1);
}

void frmAccount::writeForm(const ConnectionForm &f)
{
    txtName->setText(f.txtName);
    if (QAbstractButton *option = optAccountType->button(f.type - 1))
        option->setChecked(true);
    ShowTypeFrame(f.type);
    txtTryCount->setText(f.txtTryCount);
    chkAutostart->setChecked(f.chkAutostart);

    cboCOMPort->setEditText(f.cboCOMPort);
    choose(*cboOperatingMode, f.cboOperatingMode);
    txtDataPollIntervalPhone->setText(f.txtDataPollIntervalPhone);
    txtEnquireIntervalPhone->setText(f.txtEnquireIntervalPhone);
    txtPhoneDelay->setText(f.txtPhoneDelay);
    chkActivateLogPhone->setChecked(f.chkActivateLogPhone);
    txtIMEI->setText(f.txtIMEI);

    txtSMSCIP->setText(f.txtSMSCIP);
    txtSMSCPort->setText(f.txtSMSCPort);
    choose(*cboBindMode, f.cboBindMode);
    choose(*cboSMPPversion, f.cboSMPPversion);
    txtESMEType->setText(f.txtESMEType);
    txtUserName->setText(f.txtUserName);
    txtPassword->setText(f.txtPassword);
    txtBindTimeOut->setText(f.txtBindTimeOut);
    choose(*cboSourceTON, f.cboSourceTON);
    choose(*cboSourceNPI, f.cboSourceNPI);
    txtSourceAddr->setText(f.txtSourceAddr);
    txtESMEShortCode->setText(f.txtESMEShortCode);
    choose(*cboDestTON, f.cboDestTON);
    choose(*cboDestNPI, f.cboDestNPI);
    txtDataPollInterval->setText(f.txtDataPollInterval);
    txtEnquireInterval->setText(f.txtEnquireInterval);
    txtRetryCount->setText(f.txtRetryCount);
    txtRetryInterval->setText(f.txtRetryInterval);
    txtMessagePerSecond->setText(f.txtMessagePerSecond);
    chkActivateLog->setChecked(f.chkActivateLog);
    txtMessageLength->setText(f.txtMessageLength);
    chkUseTLV->setChecked(f.chkUseTLV);

    txtURL->setPlainText(f.txtURL);
    txtHTTPSUserName->setText(f.txtHTTPSUserName);
    txtHTTPSPassword->setText(f.txtHTTPSPassword);
    txtHTTPSPort->setText(f.txtHTTPSPort);
    txtCountryPrefix->setText(f.txtCountryPrefix);
}

ConnectionForm frmAccount::readForm() const
{
    ConnectionForm f;
    f.type = GetConnectionType();
    f.txtName = txtName->text();
    f.txtTryCount = txtTryCount->text();
    f.chkAutostart = chkAutostart->isChecked();
    f.cboCOMPort = cboCOMPort->currentText();
    f.cboOperatingMode = cboOperatingMode->currentText();
    f.txtDataPollIntervalPhone = txtDataPollIntervalPhone->text();
    f.txtEnquireIntervalPhone = txtEnquireIntervalPhone->text();
    f.txtPhoneDelay = txtPhoneDelay->text();
    f.chkActivateLogPhone = chkActivateLogPhone->isChecked();
    f.txtIMEI = txtIMEI->text();
    f.txtSMSCIP = txtSMSCIP->text();
    f.txtSMSCPort = txtSMSCPort->text();
    f.cboBindMode = cboBindMode->currentText();
    f.cboSMPPversion = cboSMPPversion->currentText();
    f.txtESMEType = txtESMEType->text();
    f.txtUserName = txtUserName->text();
    f.txtPassword = txtPassword->text();
    f.txtBindTimeOut = txtBindTimeOut->text();
    f.cboSourceTON = cboSourceTON->currentText();
    f.cboSourceNPI = cboSourceNPI->currentText();
    f.txtSourceAddr = txtSourceAddr->text();
    f.txtESMEShortCode = txtESMEShortCode->text();
    f.cboDestTON = cboDestTON->currentText();
    f.cboDestNPI = cboDestNPI->currentText();
    f.txtDataPollInterval = txtDataPollInterval->text();
    f.txtEnquireInterval = txtEnquireInterval->text();
    f.txtRetryCount = txtRetryCount->text();
    f.txtRetryInterval = txtRetryInterval->text();
    f.txtMessagePerSecond = txtMessagePerSecond->text();
    f.chkActivateLog = chkActivateLog->isChecked();
    f.txtMessageLength = txtMessageLength->text();
    f.chkUseTLV = chkUseTLV->isChecked();
    f.txtURL = txtURL->toPlainText();
    f.txtHTTPSUserName = txtHTTPSUserName->text();
    f.txtHTTPSPassword = txtHTTPSPassword->text();
    f.txtHTTPSPort = txtHTTPSPort->text();
    f.txtCountryPrefix = txtCountryPrefix->text();
    return f;
}

void frmAccount::cmdOK_Click()
{
    trapped(
        QStringLiteral("Error occured while saving Connection data.Sub:cmdOK_Click()"),
        [this] {
            if (refuseIncompleteLoad(m_loadComplete && m_repository))
                return;
            const ConnectionForm form = readForm();
            const ConnectionValidator validator(
                m_accountId.trimmed(), m_loadedName,
                {[this](const QString &name) { return m_repository->nameInUse(name); },
                 [this] { return m_repository->gsmPorts(); }, [](const QString &q) { return ask(q, YesNo); }});
            const ValidationResult checked = validator.ValidateConnection(form);
            if (!checked.ok) {
                showResult(*this, checked);
                return;
            }
            const QList<qint32> users = checkedIds(*lvwUsers);
            const bool isNew = m_accountId.trimmed().isEmpty();
            const ConnectionRepository::Saved saved = m_repository->save(form, m_accountId, users);
            if (!isNew && saved.wasRunning)
                Service::ShowServerMessage(
                    QStringLiteral("ORVANTE XUB has detected that this Connection is currently in a running state. ")
                        + QStringLiteral("All the changes you have made will take effect only after this Connection is ")
                        + QStringLiteral("stopped once and then restarted."),
                    Warning);
            refreshConsole(m_console, isNew);
            accept();
        },
        true);
}

void frmAccount::cmdDispDeviceInfo_Click()
{
    const QString errorText = QStringLiteral("Error occured while testing GSM Device. Sub: cmdDispDeviceInfo_Click()");
    trapped(errorText, [&] {
        if (cboCOMPort->currentText().trimmed().isEmpty()) {
            Service::ShowServerMessage(QStringLiteral("Please select the port to which the data cable is attached."),
                                       Warning);
            return;
        }
        if (const ValidationResult delay = ConnectionValidator::checkPhoneDelay(txtPhoneDelay->text()); !delay.ok) {
            showResult(*this, delay);
            return;
        }
        QString answer;
        // A worker that cannot be made or a failing probe finds no device.
        trapped(errorText, [&] {
            const WaitCursor hourglass;
            std::shared_ptr<ComponentObject> worker = RunningComponents::instance().createComponent(
                QString::fromLatin1(RunningComponents::PhoneProgram), QString::fromLatin1(RunningComponents::PhoneProgID));
            if (!worker)
                throw ErrorException(429, QStringLiteral("ActiveX component can't create object"),
                                     QString::fromLatin1(RunningComponents::PhoneProgID));
            worker->call("setCallerID", {callerIdentity()});
            answer = worker->call("DetectPhone", {cboCOMPort->currentText(), txtIMEI->text(), true,
                                                  qint16(TextReaders::valLeading(txtPhoneDelay->text()))})
                         .toString();
        });
        if (answer.trimmed().isEmpty()) {
            Service::ShowServerMessage(
                QStringLiteral("Could not detect GSM Device. The probable reasons for the failure could be ") + CrLf
                    + CrLf + QStringLiteral("1. The device is not switched on.") + CrLf
                    + QStringLiteral("2. The software for the data cable connectivity is not correctly installed.")
                    + CrLf + QStringLiteral("3. The cables are not properly connected.") + CrLf
                    + QStringLiteral("4. The device is not compatible with ORVANTE XUB."),
                Warning);
            return;
        }
        const QStringList fields = answer.split(u';');
        QLineEdit *const boxes[] = {txtDevicePORT,  txtDeviceIMEI,          txtDeviceMAKE,        txtDeviceMODEL,
                                    txtDeviceSWver, txtDeviceMemorySupport, txtDeviceMemoryStatus};
        for (int i = 0; i < 7; ++i)
            boxes[i]->setText(fields.value(i));
        Service::ShowServerMessage(QStringLiteral("Connection successful ! GSM Device found at ") + txtDevicePORT->text(),
                                   Information);
    });
}

void frmAccount::cmdShowPorts_Click()
{
    trapped(QStringLiteral("Error occured. Sub: cmdShowPorts_Click, Module: frmAccount"), [this] {
        frmSerialPorts picker(this);
        picker.exec();
        if (!picker.SelectedPort().isEmpty())
            cboCOMPort->setEditText(picker.SelectedPort());
    });
}

void frmAccount::modeChosen(const QString &mode)
{
    const QString upper = mode.toUpper();
    cmdManageUsers->setEnabled(upper == QStringLiteral("TRANSMITTER") || upper == QStringLiteral("TRANSCEIVER"));
}

void frmAccount::cmdManageUsers_Click()
{
    m_snapIn.start();
    tmrSnapIn->start();
}

void frmAccount::tmrSnapIn_Timer()
{
    trapped(QStringLiteral("Error occured. Sub: tmrSnapIn_Timer, Module: frmAccount"), [this] {
        if (!m_snapIn.tick())
            tmrSnapIn->stop();
        const int left = screen() ? screen()->availableGeometry().left() : 0;
        setFixedWidth(twips(m_snapIn.width));
        move(left + twips(m_snapIn.left), y());
        update();
    });
}

void frmAccount::lvwUsers_ColumnClick(int column)
{
    trapped(QStringLiteral("Error while sorting the list. Sub : lvwUsers_ColumnClick()"), [&] {
        m_sort.click(column);
        const Qt::SortOrder order = m_sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        lvwUsers->sortItems(m_sort.column, order);
        lvwUsers->header()->setSortIndicatorShown(true);
        lvwUsers->header()->setSortIndicator(m_sort.column, order);
    });
}
