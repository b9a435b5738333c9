#include "server/compose/frmReport.h"

#include "platform/sink/MessageSink.h"
#include "server/compose/FilterChecks.h"
#include "server/compose/MessageSelection.h"
#include "server/compose/PurgeKinds.h"
#include "server/compose/frmPurgeOld.h"
#include "server/console/IBaseData.h"
#include "server/console/SortToggle.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;

QButtonGroup *options(QWidget *parent, const char *name, std::initializer_list<const char *> captions,
                      QList<QRadioButton *> &buttons)
{
    auto *group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    int id = 0;
    for (const char *caption : captions) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(id));
        group->addButton(b, id++);
        buttons << b;
    }
    return group;
}

// Window background for a control in use, button face for one set aside.
void setBackground(QWidget &widget, bool windowBackground, bool greyText = false)
{
    QPalette palette = widget.palette();
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Base, system.color(windowBackground ? QPalette::Base : QPalette::Button));
    palette.setColor(QPalette::Text, greyText ? system.color(QPalette::Disabled, QPalette::Text) : system.color(QPalette::Text));
    widget.setPalette(palette);
}

void enableGroup(QButtonGroup &group, bool enabled)
{
    for (QAbstractButton *b : group.buttons())
        b->setEnabled(enabled);
}

QTreeWidget *checkList(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    list->header()->setStretchLastSection(false);
    return list;
}

QStringList tickedIds(const QTreeWidget &list)
{
    QStringList ids;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, KeyRole).toString().mid(2);
    }
    return ids;
}

QList<qint32> wholeNumbers(const QStringList &ids)
{
    QList<qint32> out;
    for (const QString &id : ids) {
        bool ok = false;
        out << id.toInt(&ok);
        if (!ok)
            throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("frmReport"));
    }
    return out;
}

} // namespace

frmReport::frmReport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Filter Messages for Deletion"));
    buildWindow();

    // the load
    const QDate today = QDate::currentDate();
    ToDate->setDate(today);
    FromDate->setDate(today);
    ListAccount();
    ListUser();
    OptSendRecv_Click(0);
    OptDate_Click(0);
    OptAccounts_Click(0);
    OptUsers_Click(0);
    cboDateType->setCurrentIndex(0);
}

frmReport::~frmReport() = default;

void frmReport::buildWindow()
{
    QList<QRadioButton *> direction, states, units, users, accounts;

    auto *selection = new QGroupBox(QStringLiteral(" Message Selection "), this);
    OptSendRecv = options(selection, "OptSendRecv", {"Outgoing Messages", "Incoming Messages"}, direction);
    auto *stateFrame = new QGroupBox(QStringLiteral("Message State Filter"), selection);
    OptState = options(stateFrame, "OptState", {"All", "Successful", "Unsent", "Failed", "Ack. Pending"}, states);
    auto *stateLayout = new QVBoxLayout(stateFrame);
    for (QRadioButton *b : states)
        stateLayout->addWidget(b);
    auto *selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(direction.at(0));
    selectionLayout->addWidget(direction.at(1));
    selectionLayout->addWidget(stateFrame);
    selectionLayout->addStretch();

    auto *range = new QGroupBox(QStringLiteral(" Date Range Selection "), this);
    cboDateType = new QComboBox(range);
    cboDateType->setObjectName(QStringLiteral("cboDateType"));
    cboDateType->addItems({QStringLiteral("Creation Date"), QStringLiteral("Scheduled Date"), QStringLiteral("Send Date")});
    txtLast = new QSpinBox(range);
    txtLast->setObjectName(QStringLiteral("txtLast"));
    txtLast->setRange(0, 999);
    txtLast->setValue(0); // lays out the text "0"
    txtLast->setAlignment(Qt::AlignRight);
    txtLast->installEventFilter(this);
    OptDate = options(range, "OptDate", {"Days", "Weeks", "Months"}, units);
    const auto side = [range](Side &s, const char *dateName, const char *timeName, const QTime &laidOut) {
        s.dateCheck = new QCheckBox(range);
        s.dateCheck->setObjectName(QString::fromLatin1(dateName) + QStringLiteral("Check"));
        s.date = new QDateEdit(range);
        s.date->setObjectName(QString::fromLatin1(dateName));
        s.date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        s.date->setCalendarPopup(true);
        s.timeCheck = new QCheckBox(range);
        s.timeCheck->setObjectName(QString::fromLatin1(timeName) + QStringLiteral("Check"));
        s.time = new QTimeEdit(laidOut, range);
        s.time->setObjectName(QString::fromLatin1(timeName));
        s.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    };
    side(m_from, "FromDate", "FromTime", QTime(0, 0, 0));
    side(m_to, "ToDate", "ToTime", QTime(23, 59, 59));
    FromDateCheck = m_from.dateCheck;
    FromDate = m_from.date;
    FromTimeCheck = m_from.timeCheck;
    FromTime = m_from.time;
    ToDateCheck = m_to.dateCheck;
    ToDate = m_to.date;
    ToTimeCheck = m_to.timeCheck;
    ToTime = m_to.time;
    auto *rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("On"), range), 0, 0);
    rangeLayout->addWidget(cboDateType, 0, 1, 1, 4);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Last"), range), 1, 0);
    rangeLayout->addWidget(txtLast, 1, 1, 1, 1);
    auto *unitRow = new QHBoxLayout;
    for (QRadioButton *b : units)
        unitRow->addWidget(b);
    rangeLayout->addLayout(unitRow, 1, 2, 1, 3);
    int row = 2;
    for (auto [caption, s] : {std::pair{"From", &m_from}, std::pair{"To", &m_to}}) {
        rangeLayout->addWidget(new QLabel(QString::fromLatin1(caption), range), row, 0);
        rangeLayout->addWidget(s->dateCheck, row, 1, Qt::AlignRight);
        rangeLayout->addWidget(s->date, row, 2);
        rangeLayout->addWidget(s->timeCheck, row, 3, Qt::AlignRight);
        rangeLayout->addWidget(s->time, row, 4);
        ++row;
    }
    rangeLayout->setColumnStretch(2, 1);
    rangeLayout->setColumnStretch(4, 1);

    auto *userFrame = new QGroupBox(QStringLiteral(" User Selection "), this);
    OptUsers = options(userFrame, "OptUsers", {"All Users", "Only Users selected below"}, users);
    lvwUsers = checkList(userFrame, "lvwUsers", {QStringLiteral("Users"), QStringLiteral("UserFullName")});
    lvwUsers->setColumnHidden(1, true);
    lvwUsers->header()->setStretchLastSection(true);
    auto *userLayout = new QVBoxLayout(userFrame);
    userLayout->addWidget(users.at(0));
    userLayout->addWidget(users.at(1));
    userLayout->addWidget(lvwUsers);

    auto *accountFrame = new QGroupBox(QStringLiteral(" Connection Selection "), this);
    OptAccounts = options(accountFrame, "OptAccounts", {"All Connections", "Only Connections selected below"}, accounts);
    lvwAccounts = checkList(accountFrame, "lvwAccounts", {QStringLiteral("Accounts"), QStringLiteral("Type")});
    auto *accountLayout = new QVBoxLayout(accountFrame);
    accountLayout->addWidget(accounts.at(0));
    accountLayout->addWidget(accounts.at(1));
    accountLayout->addWidget(lvwAccounts);

    auto *others = new QGroupBox(QStringLiteral(" Others "), this);
    chkNames = new QCheckBox(QStringLiteral("Show contact &names (if available in Shared Contacts)"), others);
    chkNames->setObjectName(QStringLiteral("chkNames"));
    txtFromNumber = new QLineEdit(others);
    txtFromNumber->setObjectName(QStringLiteral("txtFromNumber"));
    txtToNumber = new QLineEdit(others);
    txtToNumber->setObjectName(QStringLiteral("txtToNumber"));
    txtCommand = new QLineEdit(others);
    txtCommand->setObjectName(QStringLiteral("txtCommand"));
    cmbSearchWhere = new QComboBox(others);
    cmbSearchWhere->setObjectName(QStringLiteral("cmbSearchWhere"));
    cmbSearchWhere->addItems({QStringLiteral("At the beginning of the message"), QStringLiteral("Anywhere in the message")});
    auto *othersLayout = new QGridLayout(others);
    othersLayout->addWidget(chkNames, 0, 0, 1, 2);
    othersLayout->addWidget(
        new QLabel(QStringLiteral("Show messages from these numbers (separate numbers by a comma e.g. 123,456,789)"), others), 1, 0, 1, 2);
    othersLayout->addWidget(txtFromNumber, 2, 0, 1, 2);
    othersLayout->addWidget(
        new QLabel(QStringLiteral("Show messages to these numbers (separate numbers by a comma e.g. 123,456,789)"), others), 3, 0, 1, 2);
    othersLayout->addWidget(txtToNumber, 4, 0, 1, 2);
    othersLayout->addWidget(new QLabel(QStringLiteral("Show messages containing the following word"), others), 5, 0, 1, 2);
    othersLayout->addWidget(txtCommand, 6, 0);
    othersLayout->addWidget(cmbSearchWhere, 6, 1);
    othersLayout->setColumnStretch(0, 1);

    cmdShowData = new QPushButton(QStringLiteral("&Show Messages"), this);
    cmdShowData->setObjectName(QStringLiteral("cmdShowData"));
    cmdShowData->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdShowData);
    buttons->addWidget(cmdCancel);

    auto *layout = new QGridLayout(this);
    layout->addWidget(selection, 0, 0);
    layout->addWidget(range, 0, 1, Qt::AlignTop);
    layout->addWidget(userFrame, 1, 0);
    layout->addWidget(accountFrame, 1, 1);
    layout->addWidget(others, 2, 0, 1, 2);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    others->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    range->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    lvwUsers->setMinimumHeight(160);
    lvwAccounts->setMinimumHeight(160);
    resize(720, 700);

    direction.at(0)->setChecked(true);
    states.at(0)->setChecked(true);
    units.at(0)->setChecked(true);
    users.at(0)->setChecked(true);
    accounts.at(0)->setChecked(true);

    connect(OptSendRecv, &QButtonGroup::idClicked, this, &frmReport::OptSendRecv_Click);
    connect(OptState, &QButtonGroup::idClicked, this, [this](int index) { m_stateChoice = index; });
    connect(OptUsers, &QButtonGroup::idClicked, this, &frmReport::OptUsers_Click);
    connect(OptAccounts, &QButtonGroup::idClicked, this, &frmReport::OptAccounts_Click);
    connect(OptDate, &QButtonGroup::idClicked, this, &frmReport::OptDate_Click);
    connect(txtLast, &QSpinBox::textChanged, this, &frmReport::ApplyLastPeriod);
    for (Side *s : {&m_from, &m_to}) {
        connect(s->dateCheck, &QCheckBox::toggled, this, [this, s] { dateChanged(*s); });
        connect(s->date, &QDateEdit::dateChanged, this, [this, s] { dateChanged(*s); });
        connect(s->timeCheck, &QCheckBox::toggled, s->time, &QWidget::setEnabled);
    }
    for (QTreeWidget *list : {lvwUsers, lvwAccounts}) {
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, list](int column) { headerClicked(*list, column); });
        // a tick also selects the item
        connect(list, &QTreeWidget::itemChanged, this, [list](QTreeWidgetItem *item, int column) {
            if (column == 0)
                list->setCurrentItem(item);
        });
    }
    connect(cmdShowData, &QPushButton::clicked, this, &frmReport::cmdShowData_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const int width = lvwAccounts->viewport()->width();
    lvwAccounts->setColumnWidth(0, int(width * 0.7));
    lvwAccounts->setColumnWidth(1, int(width * 0.25));
}

bool frmReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtLast && event->type() == QEvent::KeyPress
        && NumericBoxFilter::refuses(*static_cast<QKeyEvent *>(event), true))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmReport::ListAccount()
{
    fillList(*lvwAccounts, &IBaseData::GetAccountData, QStringLiteral("AC"), QStringLiteral("ListAccount"),
             QStringLiteral("An error has occured while listing Account. Sub ListAccount()"));
}

void frmReport::ListUser()
{
    fillList(*lvwUsers, &IBaseData::GetUserData, QStringLiteral("US"), QStringLiteral("ListUser"),
             QStringLiteral("An error has occured while listing users. Sub ListUser()"));
}

void frmReport::fillList(QTreeWidget &list, std::optional<DbResultSet> (IBaseData::*read)(const QVariant &),
                         const QString &keyPrefix, const QString &source, const QString &errorText)
{
    // a failure keeps the items added before it
    try {
        const std::shared_ptr<IBaseData> data = RuntimeState::instance().BaseData;
        std::optional<DbResultSet> rows = data ? (data.get()->*read)(QVariant()) : std::nullopt;
        if (!rows)
            throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"), source);
        const bool accounts = &list == lvwAccounts;
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            const QString second = accounts ? PurgeKinds::connectionTypeText(rows->text(QStringLiteral("TYPE")))
                                            : rows->text(QStringLiteral("FULLNAME"));
            auto *item = new QTreeWidgetItem(&list, {rows->text(QStringLiteral("NAME")), second});
            item->setData(0, KeyRole, keyPrefix + rows->text(QStringLiteral("ID")));
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (...) {
        Service::LogErrorDetails(errorText);
    }
    list.sortItems(0, Qt::AscendingOrder);
    list.header()->setSortIndicator(0, Qt::AscendingOrder);
    list.header()->setSortIndicatorShown(true);
}

void frmReport::headerClicked(QTreeWidget &list, int column)
{
    try {
        const SortToggle toggle = SortToggle::after(column, QString(), list.header()->sortIndicatorOrder());
        list.sortItems(toggle.column, toggle.order);
        list.header()->setSortIndicator(toggle.column, toggle.order);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while sorting the list."));
    }
}

void frmReport::OptSendRecv_Click(int index)
{
    const QList<QAbstractButton *> userOptions = OptUsers->buttons();
    if (index == 0) {
        enableGroup(*OptState, true);
        txtFromNumber->clear();
        txtToNumber->clear();
        cmbSearchWhere->setCurrentIndex(0);
        enableGroup(*OptUsers, true);
        cboDateType->setEnabled(true);
        setBackground(*cboDateType, true);
    } else {
        enableGroup(*OptState, false); // the choice stays
        txtCommand->setEnabled(true);
        cmbSearchWhere->setEnabled(true);
        setBackground(*txtCommand, true);
        setBackground(*cmbSearchWhere, true);
        cmbSearchWhere->setCurrentIndex(0);
        OptUsers->button(0)->setChecked(true);
        OptUsers_Click(0);
        enableGroup(*OptUsers, false);
        cboDateType->setEnabled(false);
        setBackground(*cboDateType, false);
    }
}

void frmReport::OptUsers_Click(int index)
{
    m_userChoice = index == 1 ? 1 : 0;
    lvwUsers->setEnabled(m_userChoice == 1);
    setBackground(*lvwUsers, m_userChoice == 1, m_userChoice == 0);
}

void frmReport::OptAccounts_Click(int index)
{
    m_accountChoice = index == 1 ? 1 : 0;
    lvwAccounts->setEnabled(m_accountChoice == 1);
    setBackground(*lvwAccounts, m_accountChoice == 1, m_accountChoice == 0);
}

void frmReport::OptDate_Click(int index)
{
    m_unit = index;
    ApplyLastPeriod();
}

void frmReport::ApplyLastPeriod()
{
    const auto period = FilterChecks::ApplyLastPeriod(QDate::currentDate(), txtLast->text(), m_unit);
    if (!period)
        return;
    ToDate->setDate(period->to);
    ToDateCheck->setChecked(true);
    FromDate->setDate(period->from);
    FromDateCheck->setChecked(true);
    giveRememberedTime(m_from);
    giveRememberedTime(m_to);
}

void frmReport::dateChanged(Side &side)
{
    side.date->setEnabled(side.dateCheck->isChecked());
    if (!side.dateCheck->isChecked()) {
        if (side.timeCheck->isChecked())
            side.remembered = side.time->time();
        side.timeCheck->setChecked(false);
        side.timeCheck->setEnabled(false);
        side.time->setEnabled(false);
        return;
    }
    giveRememberedTime(side);
}

void frmReport::giveRememberedTime(Side &side)
{
    side.timeCheck->setEnabled(true);
    if (side.remembered)
        side.time->setTime(*side.remembered);
    side.timeCheck->setChecked(side.remembered.has_value());
    side.time->setEnabled(side.remembered.has_value());
}

void frmReport::cmdShowData_Click()
{
    try {
        FilterChecks::Inputs in;
        in.userItems = lvwUsers->topLevelItemCount();
        in.accountItems = lvwAccounts->topLevelItemCount();
        for (auto [s, date, time] : {std::tuple{&m_from, &in.fromDate, &in.fromTime}, std::tuple{&m_to, &in.toDate, &in.toTime}}) {
            if (s->dateCheck->isChecked())
                *date = s->date->date();
            if (s->timeCheck->isChecked() && s->timeCheck->isEnabled())
                *time = s->time->time();
        }
        in.userChoice = m_userChoice;
        in.tickedUsers = int(tickedIds(*lvwUsers).size());
        in.accountChoice = m_accountChoice;
        in.tickedAccounts = int(tickedIds(*lvwAccounts).size());
        in.fromNumbers = txtFromNumber->text();
        in.toNumbers = txtToNumber->text();
        const FilterChecks::Outcome checked = FilterChecks::ValidateFilter(in);
        if (!checked.ok) {
            Service::ShowServerMessage(checked.message, MessageSink::Exclamation);
            QWidget *focus = nullptr;
            switch (checked.focus) {
            case FilterChecks::Focus::ToDate:
                focus = ToDate;
                break;
            case FilterChecks::Focus::ToTime:
                focus = ToTime;
                break;
            case FilterChecks::Focus::lvwUsers:
                focus = lvwUsers;
                break;
            case FilterChecks::Focus::lvwAccounts:
                focus = lvwAccounts;
                break;
            case FilterChecks::Focus::None:
                break;
            }
            if (focus)
                focus->setFocus();
            return;
        }

        MessageSelection::Choices choices;
        choices.incoming = OptSendRecv->checkedId() == 1;
        choices.dbType = RuntimeState::instance().ServerDBType;
        choices.contactNames = chkNames->isChecked();
        choices.state = m_stateChoice;
        choices.dateKind = cboDateType->currentIndex();
        choices.fromDate = checked.fromDate;
        choices.toDate = checked.toDate;
        choices.fromTime = checked.fromTime;
        choices.toTime = checked.toTime;
        choices.accountChoice = m_accountChoice;
        choices.accountIds = wholeNumbers(tickedIds(*lvwAccounts));
        choices.userChoice = m_userChoice;
        choices.userIds = wholeNumbers(tickedIds(*lvwUsers));
        choices.senders = checked.senders;
        choices.recipients = checked.recipients;
        choices.word = txtCommand->text();
        choices.wordPosition = cmbSearchWhere->currentIndex();
        const MessageSelection::Statements statements = MessageSelection::build(choices);

        frmPurgeOld cleanup(this);
        cleanup.setProperty("Incoming", choices.incoming);
        cleanup.setProperty("FinalSQL", statements.listSql);
        cleanup.setProperty("countSQL", statements.countSql);
        cleanup.setProperty("Values", statements.values);
        cleanup.exec();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while showing messages. Sub: cmdShowData_Click()"));
    }
}
