#include "report/frmReport.h"

#include "report/ReportGuard.h"
#include "report/ReportQueryBuilder.h"
#include "report/frmReportView.h"

#include "platform/sink/MessageSink.h"
#include "util/KeyCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int ListWidth = 250;
constexpr int LastMaximum = 999;

QRadioButton *radio(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QTreeWidget *checkList(const char *name, QWidget *parent)
{
    auto *list = named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false); // the header click sorts, by its own rule
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(true);
    list->header()->setStretchLastSection(false);
    list->setMinimumWidth(ListWidth);
    // as tall as the criteria beside them allow
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    list->setMinimumHeight(90);
    // "All" greys the list: disabled, text grey, background the button face
    QPalette palette = list->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    list->setPalette(palette);
    return list;
}

QList<qint32> checkedIds(const QTreeWidget *list)
{
    QList<qint32> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, KeyRole).toString().mid(2).toInt();
    }
    return ids;
}

void setTime(QCheckBox *set, QTimeEdit *edit, const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    set->setChecked(time.isValid());
    if (time.isValid())
        edit->setTime(time);
}

} // namespace

frmReport::frmReport(ReportProgram &program, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_program(program)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Message Report"));
    buildControls();
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    guardedCall(
        m_program, QStringLiteral("Error occurred while loading the window. Sub:Form_Load()"), [this] { Form_Load(); });
}

frmReport::~frmReport() = default;

void frmReport::buildControls()
{
    auto *selection = named(new QGroupBox(QStringLiteral(" Message Selection "), this), "fraSelection");
    auto *selectionLayout = new QVBoxLayout(selection);
    OptSendRecv[0] = radio(QStringLiteral("Outgoing Messages"), QStringLiteral("OptSendRecv0"), selection);
    OptSendRecv[1] = radio(QStringLiteral("Incoming Messages"), QStringLiteral("OptSendRecv1"), selection);
    auto *directionRow = new QHBoxLayout;
    directionRow->addWidget(OptSendRecv[0]);
    directionRow->addWidget(OptSendRecv[1]);
    directionRow->addStretch();
    selectionLayout->addLayout(directionRow);
    // a frame without border: its caption over the buttons
    auto *states = named(new QWidget(selection), "fraState");
    auto *stateLayout = new QVBoxLayout(states);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->addWidget(new QLabel(QStringLiteral("Message State Filter"), states));
    auto *stateRow = new QHBoxLayout;
    stateLayout->addLayout(stateRow);
    const QStringList stateCaptions = {QStringLiteral("All"), QStringLiteral("Successful"), QStringLiteral("Unsent"),
                                       QStringLiteral("Failed"), QStringLiteral("Ack. Pending")};
    for (int i = 0; i < 5; ++i) {
        OptState[i] = radio(stateCaptions.at(i), QStringLiteral("OptState%1").arg(i), states);
        stateRow->addWidget(OptState[i]);
        connect(OptState[i], &QRadioButton::clicked, this, [this, i] { m_criteria.StateOption = i; });
    }
    stateRow->addStretch();
    selectionLayout->addWidget(states);

    auto *range = named(new QGroupBox(QStringLiteral(" Date Range Selection "), this), "fraDateRange");
    auto *rangeLayout = new QGridLayout(range);
    cboDateType = named(new QComboBox(range), "cboDateType");
    cboDateType->addItems(
        {QStringLiteral("Creation Date"), QStringLiteral("Scheduled Date"), QStringLiteral("Send Date")});
    rangeLayout->addWidget(new QLabel(QStringLiteral("On"), range), 0, 0);
    rangeLayout->addWidget(cboDateType, 0, 1, 1, 3);
    txtLast = named(new QLineEdit(QStringLiteral("0"), range), "txtLast");
    txtLast->setMaxLength(3);
    txtLast->setAlignment(Qt::AlignRight);
    txtLast->setFixedWidth(txtLast->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    txtLast->installEventFilter(this);
    UpDnLast = named(new QWidget(range), "UpDnLast");
    auto *arrows = new QVBoxLayout(UpDnLast);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto &[arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto *button = new QToolButton(UpDnLast);
        button->setObjectName(step > 0 ? QStringLiteral("UpDnLastUp") : QStringLiteral("UpDnLastDown"));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, txtLast->sizeHint().height() / 2);
        arrows->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, step = step] { stepLast(step); });
    }
    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(0);
    lastRow->addWidget(txtLast);
    lastRow->addWidget(UpDnLast);
    lastRow->addSpacing(8);
    const QStringList units = {QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months")};
    for (int i = 0; i < 3; ++i) {
        OptDate[i] = radio(units.at(i), QStringLiteral("OptDate%1").arg(i), range);
        lastRow->addWidget(OptDate[i]);
        connect(OptDate[i], &QRadioButton::clicked, this, [this, i] {
            guardedCall(m_program, QStringLiteral("Error occurred while setting the period. Sub:OptDate_Click()"),
                        [this, i] { OptDate_Click(i); });
        });
    }
    lastRow->addStretch();
    rangeLayout->addWidget(new QLabel(QStringLiteral("Last"), range), 1, 0);
    rangeLayout->addLayout(lastRow, 1, 1, 1, 3);
    auto picker = [range, rangeLayout](int row, const QString &label, const char *dateName, const char *timeName,
                                       QCheckBox *&dateSet, QDateEdit *&date, QCheckBox *&timeSet, QTimeEdit *&time) {
        dateSet = new QCheckBox(range);
        dateSet->setObjectName(QStringLiteral("chk") + QString::fromLatin1(dateName));
        date = named(new QDateEdit(range), dateName);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        timeSet = new QCheckBox(range);
        timeSet->setObjectName(QStringLiteral("chk") + QString::fromLatin1(timeName));
        time = named(new QTimeEdit(range), timeName);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto *row_ = new QHBoxLayout;
        row_->addWidget(dateSet);
        row_->addWidget(date);
        row_->addSpacing(8);
        row_->addWidget(timeSet);
        row_->addWidget(time);
        row_->addStretch();
        rangeLayout->addWidget(new QLabel(label, range), row, 0);
        rangeLayout->addLayout(row_, row, 1, 1, 3);
        connect(dateSet, &QCheckBox::toggled, date, &QWidget::setEnabled);
        connect(timeSet, &QCheckBox::toggled, time, &QWidget::setEnabled);
    };
    picker(2, QStringLiteral("From"), "FromDate", "FromTime", chkFromDate, FromDate, chkFromTime, FromTime);
    picker(3, QStringLiteral("To"), "ToDate", "ToTime", chkToDate, ToDate, chkToTime, ToTime);
    connect(chkFromDate, &QCheckBox::toggled, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while changing the date. Sub:FromDate_Change()"),
                    [this] { FromDate_Change(); });
    });
    connect(chkToDate, &QCheckBox::toggled, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while changing the date. Sub:ToDate_Change()"),
                    [this] { ToDate_Change(); });
    });
    connect(txtLast, &QLineEdit::textChanged, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while setting the period. Sub:txtLast_Change()"),
                    [this] { ApplyLastPeriod(); });
    });

    auto listGroup = [this](const QString &caption, const char *frame, std::array<QRadioButton *, 2> &options,
                            const QString &all, const QString &only, const char *optionName, QTreeWidget *&list,
                            const char *listName, Qt::SortOrder &order) {
        auto *group = named(new QGroupBox(caption, this), frame);
        auto *layout = new QVBoxLayout(group);
        options[0] = radio(all, QString::fromLatin1(optionName) + u'0', group);
        options[1] = radio(only, QString::fromLatin1(optionName) + u'1', group);
        layout->addWidget(options[0]);
        layout->addWidget(options[1]);
        list = checkList(listName, group);
        layout->addWidget(list);
        QTreeWidget *target = list;
        Qt::SortOrder *sorted = &order;
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, target, sorted](int column) {
            guardedCall(m_program, QStringLiteral("Error occurred while sorting the list. Sub:ColumnClick()"),
                        [this, target, column, sorted] { listHeaderClick(target, column, *sorted); });
        });
        connect(list, &QTreeWidget::itemChanged, this, [target](QTreeWidgetItem *item, int column) {
            if (column == 0)
                target->setCurrentItem(item);
        });
        return group;
    };
    QGroupBox* users = listGroup(QStringLiteral(" User Selection "), "fraUsers", OptUsers, QStringLiteral("All Users"),
        QStringLiteral("Only Users selected below"), "OptUsers", lvwUsers, "lvwUsers", m_usersOrder);
    QGroupBox *accounts = listGroup(QStringLiteral(" Account Selection "), "fraAccounts", OptAccounts,
                                    QStringLiteral("All Accounts"), QStringLiteral("Only Accounts selected below"),
                                    "OptAccounts", lvwAccounts, "lvwAccounts", m_accountsOrder);
    for (int i = 0; i < 2; ++i) {
        connect(OptUsers[i], &QRadioButton::clicked, this, [this, i] { OptUsers_Click(i); });
        connect(OptAccounts[i], &QRadioButton::clicked, this, [this, i] { OptAccounts_Click(i); });
        connect(OptSendRecv[i], &QRadioButton::clicked, this, [this, i] {
            guardedCall(m_program,
                        QStringLiteral("Error occurred while changing the direction. Sub:OptSendRecv_Click()"),
                [this, i] { OptSendRecv_Click(i); });
        });
    }

    auto *others = named(new QGroupBox(QStringLiteral(" Others "), this), "fraOthers");
    auto *othersLayout = new QVBoxLayout(others);
    chkNames = named(
        new QCheckBox(QStringLiteral("Show contact &names (if available in Shared Contacts)"), others), "chkNames");
    othersLayout->addWidget(chkNames);
    othersLayout->addWidget(new QLabel(
        QStringLiteral("Show messages from these numbers (separate numbers by a comma e.g. 123,456,789)"), others));
    txtFromNumber = named(new QLineEdit(others), "txtFromNumber");
    othersLayout->addWidget(txtFromNumber);
    othersLayout->addWidget(new QLabel(
        QStringLiteral("Show messages to these numbers (separate numbers by a comma e.g. 123,456,789)"), others));
    txtToNumber = named(new QLineEdit(others), "txtToNumber");
    othersLayout->addWidget(txtToNumber);
    othersLayout->addWidget(new QLabel(QStringLiteral("Show messages containing the following word"), others));
    auto *wordRow = new QHBoxLayout;
    txtCommand = named(new QLineEdit(others), "txtCommand");
    cmbSearchWhere = named(new QComboBox(others), "cmbSearchWhere");
    cmbSearchWhere->addItems(
        {QStringLiteral("At the beginning of the message"), QStringLiteral("Anywhere in the message")});
    wordRow->addWidget(txtCommand, 1);
    wordRow->addWidget(cmbSearchWhere);
    othersLayout->addLayout(wordRow);

    cmdRunReport = named(new QPushButton(QStringLiteral("&Run Report"), this), "cmdRunReport");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdRunReport->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdRunReport, &QPushButton::clicked, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while running the report. Sub:cmdRunReport_Click()"),
                    [this] { cmdRunReport_Click(); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    auto *left = new QVBoxLayout;
    left->addWidget(selection);
    left->addWidget(range);
    left->addWidget(others);
    auto *right = new QVBoxLayout;
    right->addWidget(users, 1);
    right->addWidget(accounts, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRunReport);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmReport::Form_Load()
{
    const QDate today = QDate::currentDate();
    ToDate->setDate(today);
    FromDate->setDate(today);
    chkFromDate->setChecked(true);
    chkToDate->setChecked(true);
    chkFromTime->setChecked(false);
    chkToTime->setChecked(false);
    FromTime->setEnabled(false);
    ToTime->setEnabled(false);
    ListAccount();
    ListUser();
    OptSendRecv[0]->setChecked(true);
    OptSendRecv_Click(0);
    OptState[0]->setChecked(true);
    OptDate[0]->setChecked(true);
    OptDate_Click(0);
    OptAccounts[0]->setChecked(true);
    OptAccounts_Click(0);
    OptUsers[0]->setChecked(true);
    OptUsers_Click(0);
    cboDateType->setCurrentIndex(0);
}

void frmReport::ListUser()
{
    try {
        const QSignalBlocker filling(lvwUsers); // no item is picked by being filled in
        lvwUsers->setColumnCount(2);
        lvwUsers->setHeaderLabels({QStringLiteral("Users"), QStringLiteral("UserFullName")});
        lvwUsers->setColumnWidth(0, ListWidth - 4);
        lvwUsers->header()->setSectionHidden(1, true);
        std::optional<DbResultSet> rows = m_program.gBaseData ? m_program.gBaseData->GetUserData() : std::nullopt;
        if (!rows)
            throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                 QStringLiteral("QOVAMessageReport"));
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            auto *item = new QTreeWidgetItem(lvwUsers, {rows->text(QStringLiteral("NAME")),
                                                        rows->text(QStringLiteral("FULLNAME"))});
            item->setData(0, KeyRole, QStringLiteral("US") + rows->text(QStringLiteral("ID")));
            item->setCheckState(0, Qt::Unchecked);
        }
        m_usersOrder = Qt::AscendingOrder;
        lvwUsers->sortItems(0, m_usersOrder);
        lvwUsers->header()->setSortIndicator(0, m_usersOrder);
    } catch (const ErrorException &e) {
        m_program.gUtility.LogError(m_program.gLogFile, e.record(),
                                    QStringLiteral("Error occurred while listing user. Sub:ListUser()"), true);
    }
}

void frmReport::ListAccount()
{
    try {
        const QSignalBlocker filling(lvwAccounts);
        lvwAccounts->setColumnCount(2);
        lvwAccounts->setHeaderLabels({QStringLiteral("Accounts"), QStringLiteral("Type")});
        lvwAccounts->setColumnWidth(0, int(ListWidth * 0.7));
        lvwAccounts->setColumnWidth(1, int(ListWidth * 0.25));
        std::optional<DbResultSet> rows = m_program.gBaseData ? m_program.gBaseData->GetAccountData() : std::nullopt;
        if (!rows)
            throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                 QStringLiteral("QOVAMessageReport"));
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            auto *item = new QTreeWidgetItem(lvwAccounts, {rows->text(QStringLiteral("NAME")),
                                                           accountTypeText(rows->text(QStringLiteral("TYPE")))});
            item->setData(0, KeyRole, QStringLiteral("AC") + rows->text(QStringLiteral("ID")));
            item->setCheckState(0, Qt::Unchecked);
        }
        m_accountsOrder = Qt::AscendingOrder;
        lvwAccounts->sortItems(0, m_accountsOrder);
        lvwAccounts->header()->setSortIndicator(0, m_accountsOrder);
    } catch (const ErrorException &e) {
        m_program.gUtility.LogError(m_program.gLogFile, e.record(),
                                    QStringLiteral("Error occurred while listing account. Sub:ListAccount()"), true);
    }
}

void frmReport::listHeaderClick(QTreeWidget *list, int column, Qt::SortOrder &order)
{
    // the order toggles whichever column was sorted before
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    list->sortItems(column, order);
    list->header()->setSortIndicator(column, order);
}

void frmReport::OptSendRecv_Click(int index)
{
    const bool incoming = index == 1;
    m_criteria.incoming = incoming;
    for (QRadioButton *state : OptState)
        state->setEnabled(!incoming);
    if (!incoming) {
        txtFromNumber->clear();
        txtToNumber->clear();
    }
    txtCommand->setEnabled(true);
    cmbSearchWhere->setEnabled(true);
    cmbSearchWhere->setCurrentIndex(0);
    if (incoming) {
        OptUsers[0]->setChecked(true);
        OptUsers_Click(0);
    }
    OptUsers[0]->setEnabled(!incoming);
    OptUsers[1]->setEnabled(!incoming);
    cboDateType->setEnabled(!incoming);
}

void frmReport::OptUsers_Click(int index)
{
    m_criteria.UserOption = index;
    lvwUsers->setEnabled(index == 1);
}

void frmReport::OptAccounts_Click(int index)
{
    m_criteria.AccountOption = index;
    lvwAccounts->setEnabled(index == 1);
}

void frmReport::OptDate_Click(int index)
{
    m_criteria.PeriodUnit = index;
    ApplyLastPeriod();
}

void frmReport::ApplyLastPeriod()
{
    const QDate today = QDate::currentDate();
    const std::optional<QDate> from = ::ApplyLastPeriod(today, txtLast->text(), m_criteria.PeriodUnit);
    if (!from)
        return;
    ToDate->setDate(today);
    chkToDate->setChecked(true);
    FromDate->setDate(*from);
    chkFromDate->setChecked(true);
    chkFromTime->setEnabled(true);
    setTime(chkFromTime, FromTime, m_savedFromTime);
    chkToTime->setEnabled(true);
    setTime(chkToTime, ToTime, m_savedToTime);
}

void frmReport::FromDate_Change()
{
    dateChange(chkFromDate, chkFromTime, FromTime, m_savedFromTime);
}

void frmReport::ToDate_Change()
{
    dateChange(chkToDate, chkToTime, ToTime, m_savedToTime);
}

void frmReport::dateChange(const QCheckBox *dateSet, QCheckBox *timeSet, QTimeEdit *time, QString &saved)
{
    if (!dateSet->isChecked()) {
        if (timeSet->isChecked()) {
            saved = FormatPickerTime(time->time());
            timeSet->setChecked(false);
        }
        timeSet->setEnabled(false);
    } else {
        timeSet->setEnabled(true);
        setTime(timeSet, time, saved);
    }
}

void frmReport::stepLast(int by)
{
    const int value = std::clamp(txtLast->text().toInt() + by, 0, LastMaximum);
    txtLast->setText(QString::number(value));
}

FilterControls frmReport::filterControls() const
{
    FilterControls c;
    c.userItems = lvwUsers->topLevelItemCount();
    c.accountItems = lvwAccounts->topLevelItemCount();
    c.checkedUsers = checkedIds(lvwUsers);
    c.checkedAccounts = checkedIds(lvwAccounts);
    if (chkFromDate->isChecked())
        c.fromDate = FromDate->date();
    if (chkToDate->isChecked())
        c.toDate = ToDate->date();
    if (chkFromTime->isChecked())
        c.fromTime = FromTime->time();
    if (chkToTime->isChecked())
        c.toTime = ToTime->time();
    c.fromNumbers = txtFromNumber->text();
    c.toNumbers = txtToNumber->text();
    return c;
}

void frmReport::cmdRunReport_Click()
{
    const FilterCheck check = ValidateFilter(m_criteria, filterControls());
    if (!check.ok) {
        m_program.gUtility.ShowMessage(check.message, MessageSink::Exclamation);
        QWidget *focus = check.focus.isEmpty() ? nullptr : findChild<QWidget *>(check.focus);
        if (focus && !focus->isEnabled()) // an unset picker: its check box takes the focus
            focus = findChild<QWidget *>(QStringLiteral("chk") + check.focus);
        if (focus)
            focus->setFocus();
        return;
    }
    m_criteria.dateType = cboDateType->currentIndex();
    m_criteria.showNames = chkNames->isChecked();
    m_criteria.word = txtCommand->text();
    m_criteria.searchWhere = cmbSearchWhere->currentIndex();
    const ReportQueries queries = ReportQueryBuilder::build(m_criteria, m_program.gDBType);

    frmReportView view(m_program, queries, this);
    m_view = &view;
    view.exec();
    m_view = nullptr;
}

void frmReport::bringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (m_view) {
        m_view->raise();
        m_view->activateWindow();
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal != m_view) {
        modal->raise();
        modal->activateWindow();
    }
}

bool frmReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtLast && event->type() == QEvent::KeyPress) {
        const int code = classicKeyCode(*static_cast<QKeyEvent *>(event));
        if (code >= 0 && !m_program.gUtility.Numeric(qint16(code), true))
            return true; // dropped
    }
    return QDialog::eventFilter(watched, event);
}
