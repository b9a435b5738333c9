#include "server/compose/frmNewSms.h"

#include "common/NumberingNames.h"
#include "platform/sink/MessageSink.h"
#include "server/compose/ComposerIcons.h"
#include "server/compose/ComposerLimits.h"
#include "server/compose/ComposerSend.h"
#include "server/compose/LongMessageChoice.h"
#include "server/compose/RecipientSql.h"
#include "server/compose/SendPlan.h"
#include "server/compose/frmMessage.h"
#include "server/console/WaitCursor.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "widgets/ColumnFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int KeyRole = Qt::UserRole;

enum AccountField { State = 0, Type = 1, SourceAddr = 2, MessageLength = 3, DestTon = 4, DestNpi = 5 };

// Grid columns by position and the listing field each shows.
enum GridColumn { ColContactType, ColId, ColName, ColMobileNo, ColType, ColCountryCode, ColMobileDisplay };
enum ListingField { FieldId, FieldName, FieldMobileNo, FieldType, FieldCountryCode, FieldContactType, FieldDisplay };

// Recipient list columns.
enum ListColumn { ColRecipients, ColListMobileNo, ColListCountryCode, ColMobile };

QString stateWord(const QString &state)
{
    if (state == QLatin1String("0"))
        return QStringLiteral("Stopped");
    if (state == QLatin1String("1"))
        return QStringLiteral("Running");
    if (state == QLatin1String("2"))
        return QStringLiteral("Error");
    return {};
}

QLabel *framedLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(60);
    return label;
}

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QString NoRightsText = QStringLiteral(
    "You do not have required rights to send any messages. Please note that you should have message sending rights "
    "in at least one 'Transmitter' or 'Transceiver' type of account defined in the ORVANTE Notification Server to be "
    "able to send messages. \nPlease talk to your Administrator for required rights.");

const QString ExcessText = QStringLiteral("Message contains more characters than this setting allows.\n"
                                          "Click 'OK' to remove the excess characters  or 'CANCEL' to revert the setting.");

} // namespace

frmNewSms::frmNewSms(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_model(new RowSetModel(this))
{
    setObjectName(QStringLiteral("frmNewSms"));
    setWindowTitle(QStringLiteral("New SMS"));
    buildWindow();
    connectControls();
}

frmNewSms::~frmNewSms()
{
    m_listing.cancel();
}

void frmNewSms::buildWindow()
{
    auto *settings = named(new QGroupBox(QStringLiteral("Step 1.  Message Settings"), this), "fraSettings");
    cboAccount = named(new QComboBox(settings), "cboAccount");
    cboAccount->setMinimumWidth(260);
    txtSenderAddress = named(new QLineEdit(settings), "txtSenderAddress");
    txtSenderAddress->setMaxLength(21);
    txtSenderAddress->setEnabled(false);
    chkLongMessage = named(new QCheckBox(QStringLiteral("Send as long message"), settings), "chkLongMessage");
    chkFlash = named(new QCheckBox(QStringLiteral("Send as Flash SMS (Requires UNICODE)"), settings), "chkFlash");
    chkCountryCode = named(new QCheckBox(QStringLiteral("Use Country code for destinations"), settings), "chkCountryCode");
    chkUnicode = named(new QCheckBox(QStringLiteral("Send in UNICODE"), settings), "chkUnicode");
    chkDeliveryAckReqd = named(new QCheckBox(QStringLiteral("Delivery acknowledgement required"), settings),
                               "chkDeliveryAckReqd");
    cboDestTON = named(new QComboBox(settings), "cboDestTON");
    cboDestNPI = named(new QComboBox(settings), "cboDestNPI");
    auto *lblTon = new QLabel(QStringLiteral("Destination TON"), settings);
    auto *lblNpi = new QLabel(QStringLiteral("Destination NPI"), settings);
    auto *settingsLayout = new QGridLayout(settings);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Use Account"), settings), 0, 0);
    settingsLayout->addWidget(cboAccount, 0, 1);
    settingsLayout->addWidget(new QLabel(QStringLiteral("Sender Address"), settings), 1, 0);
    settingsLayout->addWidget(txtSenderAddress, 1, 1);
    settingsLayout->addWidget(chkLongMessage, 2, 1);
    settingsLayout->addWidget(chkFlash, 3, 1);
    settingsLayout->addWidget(chkCountryCode, 4, 1);
    settingsLayout->addWidget(chkUnicode, 5, 1);
    settingsLayout->addWidget(chkDeliveryAckReqd, 6, 1);
    settingsLayout->addWidget(lblTon, 7, 0);
    settingsLayout->addWidget(cboDestTON, 7, 1);
    settingsLayout->addWidget(lblNpi, 8, 0);
    settingsLayout->addWidget(cboDestNPI, 8, 1);
    // Laid out but not offered to the operator.
    for (QWidget *hidden : std::initializer_list<QWidget *>{chkFlash, chkCountryCode, chkUnicode, chkDeliveryAckReqd,
                                                             cboDestTON, cboDestNPI, lblTon, lblNpi})
        hidden->setVisible(false);

    auto *schedule = named(new QGroupBox(QStringLiteral("Delivery Scheduling"), this), "fraSchedule");
    lblDate = named(new QLabel(QStringLiteral("Deliver on  (as per Server Time)"), schedule), "lblDate");
    FromDate = named(new QCheckBox(schedule), "FromDate");
    FromDateValue = named(new QDateEdit(schedule), "FromDateValue");
    FromDateValue->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    FromDateValue->setCalendarPopup(true);
    FromTime = named(new QTimeEdit(schedule), "FromTime");
    FromTime->setDisplayFormat(QStringLiteral("HH:mm:ss AP"));
    auto *scheduleLayout = new QGridLayout(schedule);
    scheduleLayout->addWidget(lblDate, 0, 0, 1, 3);
    scheduleLayout->addWidget(FromDate, 1, 0);
    scheduleLayout->addWidget(FromDateValue, 1, 1);
    scheduleLayout->addWidget(FromTime, 2, 1);
    scheduleLayout->setColumnStretch(2, 1);

    auto *recipients = named(new QGroupBox(QStringLiteral("Step 2.  Select Message Recipients"), this), "fraRecipients");
    auto *recipientLayout = new QGridLayout(recipients);
    buildRecipientArea(*recipientLayout);

    auto *compose = named(new QGroupBox(QStringLiteral("Step 3.  Compose the Message"), this), "fraCompose");
    cmdLoadTemplates = named(new QPushButton(QStringLiteral("&Templates"), compose), "cmdLoadTemplates");
    txtMessage = named(new QPlainTextEdit(compose), "txtMessage");
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setFixedHeight(90);
    lblmaxChars = framedLabel(QStringLiteral("160"), QStringLiteral("lblmaxChars"), compose);
    lblCurrChars = framedLabel(QStringLiteral("0"), QStringLiteral("lblCurrChars"), compose);
    auto *composeLayout = new QGridLayout(compose);
    composeLayout->addWidget(cmdLoadTemplates, 0, 0, Qt::AlignLeft);
    composeLayout->addWidget(txtMessage, 1, 0, 4, 1);
    composeLayout->addWidget(new QLabel(QStringLiteral("Maximum chars. per message"), compose), 1, 1);
    composeLayout->addWidget(lblmaxChars, 2, 1);
    composeLayout->addWidget(new QLabel(QStringLiteral("Chars. in current message"), compose), 3, 1);
    composeLayout->addWidget(lblCurrChars, 4, 1);
    composeLayout->setColumnStretch(0, 1);

    fraSendStatus = named(new QFrame(this), "fraSendStatus");
    txtSendActivity = named(new QLineEdit(fraSendStatus), "txtSendActivity");
    txtSendCurrent = named(new QLineEdit(fraSendStatus), "txtSendCurrent");
    txtSendMax = named(new QLineEdit(fraSendStatus), "txtSendMax");
    for (QLineEdit *box : {txtSendActivity, txtSendCurrent, txtSendMax})
        box->setReadOnly(true);
    txtSendActivity->setMinimumWidth(180);
    txtSendCurrent->setFixedWidth(50);
    txtSendMax->setFixedWidth(70);
    pgrSendProgress = named(new QProgressBar(fraSendStatus), "pgrSendProgress");
    auto *statusLayout = new QGridLayout(fraSendStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(new QLabel(QStringLiteral("Current Activity"), fraSendStatus), 0, 0);
    statusLayout->addWidget(txtSendActivity, 1, 0);
    statusLayout->addWidget(new QLabel(QStringLiteral("Status : "), fraSendStatus), 0, 1);
    statusLayout->addWidget(txtSendCurrent, 1, 1);
    statusLayout->addWidget(txtSendMax, 1, 2);
    statusLayout->addWidget(pgrSendProgress, 1, 3);
    fraSendStatus->setVisible(false);

    cmdSend = named(new QPushButton(QStringLiteral("&Send"), this), "cmdSend");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdSend->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(settings, 3);
    top->addWidget(schedule, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(fraSendStatus, 1);
    bottom->addStretch();
    bottom->addWidget(cmdSend);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(recipients);
    layout->addWidget(compose);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmNewSms::buildRecipientArea(QGridLayout &layout)
{
    QWidget *area = layout.parentWidget();
    tvwContacts = named(new QTreeWidget(area), "tvwContacts");
    tvwContacts->setHeaderHidden(true);
    tvwContacts->setFixedSize(180, 230);

    txtFind = named(new QLineEdit(area), "txtFind");
    cmdFind = named(new QPushButton(QStringLiteral("&Find"), area), "cmdFind");
    cmdFind->setAutoDefault(false);
    vsfFrom = named(new QTableView(area), "vsfFrom");
    vsfFrom->setFixedSize(270, 200);
    vsfFrom->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfFrom->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vsfFrom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsfFrom->verticalHeader()->setVisible(false);
    vsfFrom->verticalHeader()->setDefaultSectionSize(20);
    auto *rowIcons = new GridIconProxy(ColName, this);
    rowIcons->setSourceModel(m_model);
    vsfFrom->setModel(rowIcons);
    m_model->setIconField(FieldType);
    QHeaderView *header = vsfFrom->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    layoutGrid();

    cmdSelect = named(new QPushButton(QStringLiteral("Selec&t ->"), area), "cmdSelect");
    cmdSelectAll = named(new QPushButton(QStringLiteral("Select A&ll ->"), area), "cmdSelectAll");
    cmdRemove = named(new QPushButton(QStringLiteral("Remo&ve"), area), "cmdRemove");
    cmdRemoveAll = named(new QPushButton(QStringLiteral("Re&move All"), area), "cmdRemoveAll");
    auto *commands = new QVBoxLayout;
    commands->addStretch();
    for (QPushButton *button : {cmdSelect, cmdSelectAll, cmdRemove, cmdRemoveAll}) {
        button->setAutoDefault(false);
        commands->addWidget(button);
    }
    commands->addStretch();

    txtMobileNumber = named(new QLineEdit(area), "txtMobileNumber");
    txtMobileNumber->setMaxLength(15);
    cmdAdd = named(new QPushButton(QStringLiteral("&Add"), area), "cmdAdd");
    cmdAdd->setAutoDefault(false);
    lvwTo = named(new QTreeWidget(area), "lvwTo");
    lvwTo->setFixedSize(250, 200);
    lvwTo->setRootIsDecorated(false);
    lvwTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwTo->setHeaderLabels({QStringLiteral("Recipients"), QStringLiteral("MobileNo"), QStringLiteral("CountryCode"),
                            QStringLiteral("Mobile")});
    const int width = lvwTo->width() - 4;
    lvwTo->setColumnWidth(ColRecipients, width * 45 / 100);
    lvwTo->setColumnWidth(ColListMobileNo, 0);
    lvwTo->setColumnWidth(ColListCountryCode, 0);
    lvwTo->setColumnWidth(ColMobile, width * 52 / 100);
    lvwTo->setColumnHidden(ColListMobileNo, true);
    lvwTo->setColumnHidden(ColListCountryCode, true);
    lvwTo->header()->setSortIndicatorShown(true);
    // Header clicks follow the list's own order rule (lvwTo_ColumnClick).
    lvwTo->header()->setSectionsClickable(false);
    lvwTo->setSortingEnabled(true);
    lvwTo->sortByColumn(ColRecipients, Qt::AscendingOrder);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(txtFind);
    findRow->addWidget(cmdFind);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(txtMobileNumber);
    addRow->addWidget(cmdAdd);

    layout.addWidget(new QLabel(QStringLiteral("Select a folder "), area), 0, 0);
    layout.addWidget(tvwContacts, 1, 0, 2, 1);
    layout.addWidget(new QLabel(QStringLiteral("Type Name or select from list"), area), 0, 1);
    layout.addLayout(findRow, 1, 1);
    layout.addWidget(vsfFrom, 2, 1);
    layout.addLayout(commands, 2, 2);
    layout.addWidget(new QLabel(QStringLiteral("Add Mobile Numbers not in Address Book"), area), 0, 3);
    layout.addLayout(addRow, 1, 3);
    layout.addWidget(lvwTo, 2, 3);
}

void frmNewSms::connectControls()
{
    connect(cboAccount, &QComboBox::activated, this, [this] { cboAccount_Click(); });
    connect(chkFlash, &QCheckBox::toggled, this, [this](bool on) { optionChanged(chkFlash, on); });
    connect(chkUnicode, &QCheckBox::toggled, this, [this](bool on) { optionChanged(chkUnicode, on); });
    connect(chkLongMessage, &QCheckBox::toggled, this, [this](bool on) { optionChanged(chkLongMessage, !on); });
    connect(txtMessage, &QPlainTextEdit::textChanged, this, &frmNewSms::txtMessage_Change);
    connect(FromDate, &QCheckBox::toggled, this, &frmNewSms::FromDate_Change);
    connect(cmdLoadTemplates, &QPushButton::clicked, this, &frmNewSms::cmdLoadTemplates_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmNewSms::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(tvwContacts, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwContacts_NodeClick(node); });
    connect(txtFind, &QLineEdit::textChanged, this, &frmNewSms::txtFind_Change);
    connect(vsfFrom->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmNewSms::vsfFrom_HeaderClick);
    connect(vsfFrom, &QTableView::doubleClicked, this, [this] { cmdSelect_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, &frmNewSms::cmdSelect_Click);
    connect(cmdSelectAll, &QPushButton::clicked, this, &frmNewSms::cmdSelectAll_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmNewSms::cmdRemove_Click);
    connect(cmdRemoveAll, &QPushButton::clicked, this, &frmNewSms::cmdRemoveAll_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmNewSms::cmdAdd_Click);
    txtMobileNumber->installEventFilter(this);
    lvwTo->installEventFilter(this);
    lvwTo->header()->viewport()->installEventFilter(this);

    connect(&m_listing, &GridListing::rowsArrived, this, [this](const DbResultSet &rows) { m_model->appendRows(rows); });
    connect(&m_listing, &GridListing::finished, this, &frmNewSms::fetchComplete);
    connect(&m_listing, &GridListing::failed, this, [](const ErrorRecord &error) {
        Service::LogErrorDetails(QStringLiteral("Error while loading contact in Select Recipients. Sub : LoadContacts()"),
                                 true, error);
    });
}

// ---- Loading and the connection -------------------------------------------

int frmNewSms::exec()
{
    if (!m_loaded && !Form_Load())
        return QDialog::Rejected;
    return QDialog::exec();
}

void frmNewSms::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        if (cboAccount->count() > 0) {
            cboAccount->setCurrentIndex(0);
            cboAccount_Click();
        }
    }
}

bool frmNewSms::Form_Load()
{
    m_loaded = true;
    try {
        const RuntimeState &state = RuntimeState::instance();
        if (!m_db.open(state.ServerDBString))
            throw ErrorException(-1, m_db.lastError(), QStringLiteral("QOVA"));
        FillTonList();
        FillNpiList();
        cboDestTON->setCurrentIndex(0);
        cboDestNPI->setCurrentIndex(0);

        std::optional<DbResultSet> rows = m_db.query(
            QStringLiteral("SELECT A.* FROM SMS_ACCOUNT A ,SMS_USERACCOUNT B WHERE A.ID=B.ACCOUNT_ID AND  B.USER_ID = ? "
                           "AND UPPER(A.BIND_MODE) <> 'RECEIVER'"),
            {state.CurrentUserID});
        if (!rows)
            throw ErrorException(-1, m_db.lastError(), QStringLiteral("QOVA"));
        if (rows->isEmpty()) {
            Service::ShowServerMessage(NoRightsText, MessageSink::Exclamation);
            return false;
        }
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            AccountEntry entry;
            const char *columns[] = {"STATE", "TYPE", "SOURCE_ADDR", "MESSAGE_LENGTH", "DEST_ADDR_TON", "DEST_ADDR_NPI"};
            for (int field = 0; field < 6; ++field)
                entry[field] = rows->text(QString::fromLatin1(columns[field]));
            m_accounts << entry;
            cboAccount->addItem(rows->text(QStringLiteral("NAME")) + QStringLiteral("   - [") + stateWord(entry[State])
                                    + u']',
                                rows->toInt(QStringLiteral("ID")));
        }
        cboAccount->setCurrentIndex(0);
        cboAccount_Click();

        const QDateTime now = QDateTime::currentDateTime();
        FromDateValue->setDate(now.date());
        FromDate->setChecked(false);
        FromTime->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        FromDate_Change();
        m_unicodeFlag = 0;

        LoadTreeView();
        if (tvwContacts->topLevelItemCount() > 0)
            tvwContacts_NodeClick(tvwContacts->topLevelItem(0));
        m_loadedKey.clear();
        layoutGrid();

        if (const std::optional<ComposerRecipient> entry = ComposerRecipient::fromSendTo(m_sendTo)) {
            addEntry(*entry);
            ColumnFit::widen(*lvwTo, *lvwTo->header());
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while loading New SMS. Sub:Form_Load()"), true);
    }
    return true;
}

QString frmNewSms::GetAccountInfo(int position, int field)
{
    if (position == 0 || position == m_accounts.size() + 1)
        return {};
    if (position < 0 || position > m_accounts.size() + 1) {
        Service::LogErrorDetails(
            QStringLiteral("Error occurred while retrieving Account Information. Sub : GetAccountInfo()"), true,
            ErrorRecord{9, QStringLiteral("Subscript out of range"), 0, QStringLiteral("QOVA")});
        return {};
    }
    if (field < 0 || field > 5)
        return {};
    return m_accounts.at(position - 1)[field];
}

void frmNewSms::FillTonList()
{
    for (int value = 0; value <= 6; ++value)
        cboDestTON->addItem(TonName(QString::number(value)));
}

void frmNewSms::FillNpiList()
{
    for (int value : {0, 1, 3, 4, 6, 8, 9, 16, 20, 24})
        cboDestNPI->addItem(NpiName(QString::number(value)));
}

void frmNewSms::cboAccount_Click()
{
    const int index = cboAccount->currentIndex();
    if (index < 0)
        return;
    const int position = index + 1;
    m_connLength = ComposerLimits::connectionLength(GetAccountInfo(position, MessageLength));
    // A TON or NPI that is not in the lists selects the first item.
    cboDestTON->setCurrentIndex(qMax(0, cboDestTON->findText(TonName(GetAccountInfo(position, DestTon)))));
    cboDestNPI->setCurrentIndex(qMax(0, cboDestNPI->findText(NpiName(GetAccountInfo(position, DestNpi)))));
    const QString type = GetAccountInfo(position, Type);
    if (type == QLatin1String("P"))
        chkDeliveryAckReqd->setChecked(false);
    chkDeliveryAckReqd->setEnabled(type != QLatin1String("P"));
    applyLimit();
    if (type == QLatin1String("P"))
        txtSenderAddress->clear();
    else if (type == QLatin1String("S"))
        txtSenderAddress->setText(GetAccountInfo(position, SourceAddr));
}

// ---- Limit, options and the counter ---------------------------------------

void frmNewSms::applyLimit()
{
    m_limit = ComposerLimits::limit(chkFlash->isChecked(), chkLongMessage->isChecked(), chkUnicode->isChecked(),
                                    m_connLength);
    lblmaxChars->setText(QString::number(m_limit));
}

void frmNewSms::optionChanged(QCheckBox *option, bool shrinks, bool raisedByDetection)
{
    try {
        applyLimit();
        const QString text = txtMessage->toPlainText();
        if (!shrinks || ComposerLimits::units(text) <= m_limit)
            return;
        if (Service::ShowServerMessage(ExcessText, MessageSink::OkCancel | MessageSink::DefaultButton2)
            == MessageSink::Ok) {
            txtMessage->setPlainText(ComposerLimits::fitHead(text, m_limit));
            txtMessage->moveCursor(QTextCursor::End);
            return;
        }
        if (raisedByDetection)
            m_detectionHeld = true;
        QSignalBlocker block(option);
        option->setChecked(!option->isChecked());
        applyLimit();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while changing a message option. Sub : optionChanged()"),
                                 true);
    }
}

void frmNewSms::txtMessage_Change()
{
    if (m_inTextChange)
        return;
    bool detect = false;
    try {
        m_inTextChange = true;
        QString text = txtMessage->toPlainText();
        if (ComposerLimits::units(text) > m_limit && ComposerLimits::units(text) > ComposerLimits::units(m_lastText)) {
            // Keep what fits of what was typed or pasted, between the unchanged head and tail.
            qsizetype head = 0;
            const qsizetype shorter = qMin(text.size(), m_lastText.size());
            while (head < shorter && text.at(head) == m_lastText.at(head))
                ++head;
            qsizetype tail = 0;
            while (tail < shorter - head && text.at(text.size() - 1 - tail) == m_lastText.at(m_lastText.size() - 1 - tail))
                ++tail;
            const QString inserted = text.mid(head, text.size() - head - tail);
            const qsizetype kept = head + tail;
            const QString fits = ComposerLimits::fitHead(inserted, int(qMax<qsizetype>(0, m_limit - kept)));
            text = text.left(head) + fits + text.right(tail);
            txtMessage->setPlainText(text);
            QTextCursor cursor = txtMessage->textCursor();
            cursor.setPosition(int(head + fits.size()));
            txtMessage->setTextCursor(cursor);
        }
        m_lastText = text;
        lblCurrChars->setText(QString::number(ComposerLimits::units(text)));
        const bool needed = ComposerLimits::needsUnicode(text);
        if (!needed)
            m_detectionHeld = false;
        detect = needed && !text.trimmed().isEmpty() && !chkUnicode->isChecked() && !m_detectionHeld;
        m_inTextChange = false;
    } catch (...) {
        m_inTextChange = false;
        Service::LogErrorDetails(QStringLiteral("Error occurred while counting the characters. Sub : txtMessage_Change()"),
                                 true);
        return;
    }
    if (detect) {
        QSignalBlocker block(chkUnicode);
        chkUnicode->setChecked(true);
        block.unblock();
        optionChanged(chkUnicode, true, true);
    }
}

void frmNewSms::FromDate_Change()
{
    FromDateValue->setEnabled(FromDate->isChecked());
    FromTime->setEnabled(FromDate->isChecked());
}

void frmNewSms::cmdLoadTemplates_Click()
{
    try {
        const std::shared_ptr<QObject> templates = RuntimeState::instance().Templates;
        if (!templates) {
            Service::ShowServerMessage(QStringLiteral("Initialization routine for the DLL has not been done."),
                                       MessageSink::Exclamation);
            return;
        }
        ComponentObject::invoke(*templates, "LoadTemplates", {RuntimeState::instance().CurrentUserID, 0});
        const QString chosen = ComponentObject::read(*templates, "SelectedTemplate").toString();
        // A picker closed without a choice gives "": the selection stays.
        if (!chosen.isEmpty())
            txtMessage->textCursor().insertText(chosen);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while inserting a template. Sub : cmdLoadTemplates_Click()"),
                                 true);
    }
}

// ---- Recipients -----------------------------------------------------------

void frmNewSms::LoadTreeView()
{
    try {
        tvwContacts->clear();
        auto *root = new QTreeWidgetItem(tvwContacts, {QStringLiteral("Shared Contacts")});
        root->setData(0, KeyRole, QStringLiteral("SHARED"));
        root->setIcon(0, ComposerIcons::icon(1));
        tvwContacts->setCurrentItem(root);
        root->setExpanded(true);

        QHash<QString, QTreeWidgetItem *> sharedFolders;
        const auto addChildren = [&](const QString &sql, const QString &prefix, bool shared) {
            std::optional<DbResultSet> rows = m_db.query(sql);
            if (!rows)
                throw ErrorException(-1, m_db.lastError(), QStringLiteral("QOVA"));
            for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
                auto *node = new QTreeWidgetItem(root, {rows->text(QStringLiteral("NAME"))});
                node->setData(0, KeyRole, prefix + rows->text(QStringLiteral("ID")));
                node->setIcon(0, ComposerIcons::icon(5));
                if (shared)
                    sharedFolders.insert(rows->text(QStringLiteral("ID")), node);
            }
        };
        addChildren(RecipientSql::sharedFolders(), QStringLiteral("SFLD"), true);
        addChildren(RecipientSql::mappedFolders(), QStringLiteral("RFLD"), false);

        std::optional<DbResultSet> groups = m_db.query(RecipientSql::groups());
        if (!groups)
            throw ErrorException(-1, m_db.lastError(), QStringLiteral("QOVA"));
        for (groups->moveFirst(); !groups->isEof(); groups->moveNext()) {
            const QString folder = groups->text(QStringLiteral("FOLDER_ID"));
            QTreeWidgetItem *parent = root;
            if (folder != QLatin1String("0")) {
                parent = sharedFolders.value(folder, root);
                if (parent == root)
                    Service::LogLine(QStringLiteral(" Group %1 names no shared folder %2; it is listed under Shared Contacts.")
                                         .arg(groups->text(QStringLiteral("NAME")), folder));
            }
            auto *node = new QTreeWidgetItem(parent, {groups->text(QStringLiteral("NAME"))});
            node->setData(0, KeyRole, QStringLiteral("SHGR") + groups->text(QStringLiteral("ID")));
            node->setIcon(0, ComposerIcons::icon(3));
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while loading the contact folders. Sub : LoadTreeView()"),
                                 true);
    }
}

void frmNewSms::tvwContacts_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, KeyRole).toString();
    if (key == m_loadedKey.trimmed())
        return;
    m_loadedKey = key;
    WaitCursor wait;
    LoadContacts();
}

void frmNewSms::LoadContacts()
{
    try {
        m_listing.cancel();
        m_model->clear();
        ++m_contactLoads;
        const RecipientSql sql(m_loadedKey, RuntimeState::instance().ServerDBType);
        const QString listing = sql.listing();
        if (listing.isEmpty())
            throw ErrorException(-1, QStringLiteral("No contact statement for ") + m_loadedKey, QStringLiteral("QOVA"));
        m_listing.start(RuntimeState::instance().ServerDBString, listing, sql.values());
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while loading contact in Select Recipients. Sub : LoadContacts()"),
                                 true);
    }
}

void frmNewSms::layoutGrid()
{
    const Qt::Alignment leftCentre = Qt::AlignLeft | Qt::AlignVCenter;
    m_model->setColumns({{QStringLiteral("CONTACTTYPE"), FieldContactType, {}, true, 250, Qt::AlignCenter},
                        {QStringLiteral("ID"), FieldId, {}, true, 0, {}},
                        {QStringLiteral("NAME"), FieldName, QStringLiteral("Name"), false, 1500, leftCentre},
                        {QStringLiteral("MOBILENO"), FieldMobileNo, {}, true, 0, {}},
                        {QStringLiteral("TYPE"), FieldType, {}, true, 0, {}},
                        {QStringLiteral("COUNTRYCODE"), FieldCountryCode, {}, true, 0, {}},
                        {QStringLiteral("MOBILE_DISPLAY"), FieldDisplay, QStringLiteral("Mobile No"), false, 2000,
                         leftCentre}});
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const RowSetModel::Column &col = m_model->columns().at(column);
        vsfFrom->setColumnHidden(column, col.hidden);
        if (!col.hidden)
            vsfFrom->setColumnWidth(column, col.widthTwips / TwipsPerPixel);
    }
}

void frmNewSms::fetchComplete()
{
    m_sort = {QStringLiteral("NAME"), 1};
    m_model->sort(ColName, Qt::AscendingOrder);
    vsfFrom->horizontalHeader()->setSortIndicator(ColName, Qt::AscendingOrder);
    ColumnFit::widen(*vsfFrom, *vsfFrom->horizontalHeader());
}

void frmNewSms::vsfFrom_HeaderClick(int column)
{
    m_sort = ConsoleGrid::BeforeSort(m_sort, m_model->key(column), 1);
    const Qt::SortOrder order = m_sort.order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->sort(column, order);
    vsfFrom->horizontalHeader()->setSortIndicator(m_model->columnOf(m_sort.key), order);
}

void frmNewSms::txtFind_Change()
{
    if (m_model->rowCount() == 0)
        return;
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names << m_model->text(row, ColName);
    const int found = ComposerRecipient::findFirstPrefix(names, txtFind->text());
    if (found < 0)
        return;
    vsfFrom->selectRow(found);
    vsfFrom->scrollTo(vsfFrom->model()->index(found, ColName));
}

void frmNewSms::AddRecipientFromGrid(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const auto field = [&](int f) { return m_model->fieldValue(row, f).toString(); };
    addEntry(ComposerRecipient::fromGridRow(field(FieldName), field(FieldType), field(FieldId), field(FieldMobileNo),
                                            field(FieldCountryCode), field(FieldDisplay), chkCountryCode->isChecked()));
}

void frmNewSms::addEntry(const ComposerRecipient &entry)
{
    auto *item = new QTreeWidgetItem;
    item->setData(0, KeyRole, QStringLiteral("REC") + QString::number(NextRecipientNumber()));
    item->setText(ColRecipients, entry.recipients);
    item->setText(ColListMobileNo, entry.mobileNo);
    item->setText(ColListCountryCode, entry.countryCode);
    item->setText(ColMobile, entry.mobile);
    item->setIcon(ColRecipients, ComposerIcons::icon(entry.icon));
    lvwTo->addTopLevelItem(item);
}

void frmNewSms::addRowsFromGrid(const QList<int> &rows)
{
    try {
        if (rows.isEmpty())
            return;
        WaitCursor wait;
        lvwTo->setSortingEnabled(false); // sorted once, after the last entry
        for (int row : rows)
            AddRecipientFromGrid(row);
        lvwTo->setSortingEnabled(true);
        ColumnFit::widen(*lvwTo, *lvwTo->header());
    } catch (...) {
        lvwTo->setSortingEnabled(true);
        Service::LogErrorDetails(QStringLiteral("Error in selecting contact in Select Recipients. Sub : cmdSelect_Click()"),
                                 true);
    }
}

void frmNewSms::cmdSelect_Click()
{
    QList<int> rows;
    for (const QModelIndex &index : vsfFrom->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    addRowsFromGrid(rows);
    if (!rows.isEmpty())
        vsfFrom->setFocus();
}

void frmNewSms::cmdSelectAll_Click()
{
    QList<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows << row;
    addRowsFromGrid(rows);
}

void frmNewSms::cmdAdd_Click()
{
    try {
        const std::optional<ComposerRecipient> entry = ComposerRecipient::fromTypedNumber(txtMobileNumber->text());
        if (!entry) {
            Service::ShowServerMessage(QStringLiteral("Please enter a numeric mobile number."), MessageSink::Exclamation);
            txtMobileNumber->setFocus();
            return;
        }
        addEntry(*entry);
        ColumnFit::widen(*lvwTo, *lvwTo->header());
        txtMobileNumber->clear();
        txtMobileNumber->setFocus();
    } catch (...) {
        Service::LogErrorDetails(
            QStringLiteral("Error in adding individual mobile number in Select Recipients.Sub:cmdAdd_Click()"), true);
    }
}

void frmNewSms::removeSelected(const QString &failureText)
{
    try {
        WaitCursor wait;
        if (!lvwTo->currentItem())
            return;
        lvwTo->setSortingEnabled(false);
        for (int i = lvwTo->topLevelItemCount() - 1; i >= 0; --i) {
            if (lvwTo->topLevelItem(i)->isSelected())
                delete lvwTo->takeTopLevelItem(i);
        }
        lvwTo->setSortingEnabled(true);
    } catch (...) {
        lvwTo->setSortingEnabled(true);
        Service::LogErrorDetails(failureText, true);
    }
}

void frmNewSms::cmdRemove_Click()
{
    removeSelected(QStringLiteral("Error in removal of contacts in Select Recipients. Sub : cmdRemove_Click()"));
}

void frmNewSms::cmdRemoveAll_Click()
{
    try {
        lvwTo->clear();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error in removal of contacts in Select Recipients. Sub : cmdRemoveAll_Click()"),
                                 true);
    }
}

void frmNewSms::lvwTo_ColumnClick(int column)
{
    m_toOrder = m_toOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvwTo->setSortingEnabled(true);
    lvwTo->sortByColumn(column, m_toOrder);
}

QList<ComposerRecipient> frmNewSms::recipients() const
{
    QList<ComposerRecipient> out;
    for (int i = 0; i < lvwTo->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwTo->topLevelItem(i);
        out << ComposerRecipient{item->text(ColRecipients), item->text(ColListMobileNo), item->text(ColListCountryCode),
                                 item->text(ColMobile), ComposerRecipient::ContactIcon};
    }
    return out;
}

bool frmNewSms::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (watched == txtMobileNumber && event->type() == QEvent::KeyPress)
            return NumericBoxFilter::refuses(*static_cast<QKeyEvent *>(event), true);
        if (watched == lvwTo && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            removeSelected(QStringLiteral("Error in removal of contacts in Select Recipients. Sub : lvwTo_KeyDown()"));
            return true;
        }
        if (watched == lvwTo->header()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int column = lvwTo->header()->logicalIndexAt(mouse->position().toPoint());
            if (column >= 0)
                lvwTo_ColumnClick(column);
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while handling a key. Sub : eventFilter()"));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Send -------------------------------------------------------------------

void frmNewSms::showActivity(const QString &text)
{
    txtSendActivity->setText(text);
    txtSendActivity->repaint();
}

void frmNewSms::showProgress(int done, int total)
{
    if (total >= 0) {
        pgrSendProgress->setMaximum(total);
        txtSendMax->setText(QStringLiteral(" of ") + QString::number(total));
        txtSendMax->repaint();
    }
    if (done >= 0) {
        pgrSendProgress->setValue(done);
        txtSendCurrent->setText(QString::number(done));
        txtSendCurrent->repaint();
    }
}

void frmNewSms::cmdSend_Click()
{
    std::optional<WaitCursor> wait;
    try {
        using SendPlan::Check;
        const QString text = txtMessage->toPlainText();
        const int position = cboAccount->currentIndex() + 1;
        const SendPlan::CheckState state{cboAccount->currentIndex() >= 0, txtSenderAddress->text(),
                                         GetAccountInfo(position, State), lvwTo->topLevelItemCount(), text};
        Check check = SendPlan::firstFailingCheck(state);
        if (check == Check::NoAccount || check == Check::SenderAlphaTooLong || check == Check::SenderNumericTooLong) {
            Service::ShowServerMessage(SendPlan::checkText(check), MessageSink::Information);
            if (check == Check::NoAccount)
                cboAccount->setFocus();
            return;
        }
        ComposerSend send(m_db, RuntimeState::instance().ServerDBType);
        send.PrepareInsertCommands();
        check = Check::SenderNumericTooLong;
        while ((check = SendPlan::firstFailingCheck(state, check)) != Check::None) {
            const QString message = SendPlan::checkText(check);
            switch (check) {
            case Check::NotRunning:
                if (Service::ShowServerMessage(message, MessageSink::YesNo | MessageSink::DefaultButton2)
                    != MessageSink::Yes) {
                    cboAccount->setFocus();
                    return;
                }
                break;
            case Check::NoRecipient:
                Service::ShowServerMessage(message, MessageSink::Information);
                tvwContacts->setFocus();
                return;
            case Check::EmptyBody:
                if (Service::ShowServerMessage(message, MessageSink::OkCancel | MessageSink::DefaultButton2
                                                            | MessageSink::Information)
                    != MessageSink::Ok) {
                    txtMessage->setFocus();
                    return;
                }
                break;
            default:
                break;
            }
        }

        // Flash needs Unicode, and so does any character outside the code page.
        if (chkUnicode->isChecked() || chkFlash->isChecked() || ComposerLimits::needsUnicode(text))
            m_unicodeFlag = 1;
        SendPlan::RowValues values;
        values.userId = RuntimeState::instance().CurrentUserID;
        values.accountId = cboAccount->currentData().toInt();
        values.flash = chkFlash->isChecked() ? 1 : 0;
        values.ton = TonFromName(cboDestTON->currentText());
        values.npi = NpiFromName(cboDestNPI->currentText());
        values.ackReqd = chkDeliveryAckReqd->isChecked() ? 1 : 0;
        values.senderAddress = txtSenderAddress->text().trimmed();
        if (FromDate->isChecked()) {
            values.scheduleDate = FromDateValue->date();
            values.scheduleTime = FromTime->time().toString(QStringLiteral("HH:mm:ss"));
        }
        values.unicode = m_unicodeFlag;

        const int units = ComposerLimits::units(text);
        bool longChosen = false;
        if (SendPlan::needsChoice(m_unicodeFlag, m_connLength, units, chkLongMessage->isChecked())) {
            frmMessage dialog;
            dialog.exec();
            if (LongMessageChoice::instance().dialogResult != 1)
                return;
            longChosen = LongMessageChoice::instance().longMessage;
        }
        const QStringList pieces = SendPlan::splitPieces(
            text, SendPlan::pieceLength(m_unicodeFlag, m_connLength, units, chkLongMessage->isChecked(), longChosen));

        wait.emplace();
        const QList<ComposerSend::Entry> entries = send.resolve(recipients());
        const ComposerSend::Invalid invalid = ComposerSend::invalidTargets(entries);

        showProgress(0, int(entries.size()));
        showActivity(QStringLiteral("Sending to Contacts..."));
        fraSendStatus->setVisible(true);
        fraSendStatus->repaint();
        const ComposerSend::Progress progress{[this](const QString &activity) { showActivity(activity); },
                                              [this](int total) { showProgress(-1, total); },
                                              [this](int done) { showProgress(done, -1); }};
        const bool written = send.post(entries, values, pieces, progress);
        if (!written) {
            fraSendStatus->setVisible(false);
            return;
        }
        showActivity(QStringLiteral("Sending Complete..."));
        wait.reset();
        fraSendStatus->setVisible(false);
        if (!invalid.isEmpty())
            Service::ShowServerMessage(ComposerSend::afterSendText(invalid), MessageSink::Exclamation);
        accept();
    } catch (...) {
        wait.reset();
        fraSendStatus->setVisible(false);
        Service::LogErrorDetails(QStringLiteral("Error occurred while sending sms. Sub: cmdSend_Click()"), true);
    }
}
