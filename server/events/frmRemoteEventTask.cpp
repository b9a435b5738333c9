#include "server/events/frmRemoteEventTask.h"

#include "platform/com/ComRegistry.h"
#include "server/console/ConsoleRefresh.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/events/EventsWindowSupport.h"
#include "server/events/FilterGridDelegate.h"
#include "server/events/RecurrenceSchedule.h"
#include "server/events/TaskLoader.h"
#include "server/events/TaskStore.h"
#include "server/events/TaskText.h"
#include "server/events/TaskValidator.h"
#include "server/events/frmRemoteEventTaskFilterValues.h"
#include "server/events/frmRemoteEventVars.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EventsWindowSupport;

namespace {

const QString Module = QStringLiteral("frmRemoteEventTask");
QString sub(const char *name) { return subText(QString::fromLatin1(name), Module); }

const char *const DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr int ExtraSpace = 250; // twips beside each sized column

// Recipient list columns.
enum PeopleColumn { Name, Description, ContactType, ContactCode, GroupId, UniqueKey };
// Store list columns.
enum StoreColumn { StoreName, StoreAlias, StoreCode };

// The recipient kinds' pictures, drawn here: 1 ERP contact or event data,
// 2 shared contact, 3 shared group.
QIcon contactTypeIcon(int picture)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = picture == 1 ? QColor(0x2e, 0x7d, 0x32) : picture == 2 ? QColor(0x15, 0x65, 0xc0)
                                                                                 : QColor(0xef, 0x6c, 0x00);
    auto person = [&](int x, int y, qreal scale) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(x + 3 * scale, y, 4 * scale, 4 * scale));
        p.drawRoundedRect(QRectF(x + 1 * scale, y + 5 * scale, 8 * scale, 5 * scale), 2, 2);
    };
    if (picture == 3) {
        person(0, 3, 1.0);
        person(6, 2, 1.0);
    } else {
        person(3, 2, 1.2);
    }
    if (picture == 1) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(9, 12), QPointF(13, 12));
    }
    return QIcon(pixmap);
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QTreeWidget *storeList(const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Alias"), QStringLiteral("SITECODE")});
    list->setColumnHidden(StoreCode, true);
    return list;
}

} // namespace

frmRemoteEventTask::frmRemoteEventTask(ConsoleRefresh &console, QWidget *parent)
    : QDialog(parent), m_console(console), m_filters(this)
{
    setObjectName(QStringLiteral("frmRemoteEventTask"));
    setWindowTitle(QStringLiteral("Remote Event Task"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *eventFrame = new QGroupBox(QStringLiteral(" Event Information "), this);
    txtEventName = new QLineEdit(eventFrame);
    txtEventName->setObjectName(QStringLiteral("txtEventName"));
    txtEventName->setMaxLength(100);
    lock(*txtEventName);
    txtEventScheduleType = new QLineEdit(eventFrame);
    txtEventScheduleType->setObjectName(QStringLiteral("txtEventScheduleType"));
    txtEventScheduleType->setMaxLength(12);
    lock(*txtEventScheduleType);
    txtEventDescription = new QPlainTextEdit(eventFrame);
    txtEventDescription->setObjectName(QStringLiteral("txtEventDescription"));
    txtEventDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEventDescription->setFixedHeight(twips(700));
    lock(*txtEventDescription);
    auto *eventGrid = new QGridLayout(eventFrame);
    eventGrid->addWidget(label(QStringLiteral("Event name"), eventFrame), 0, 0);
    eventGrid->addWidget(txtEventName, 0, 1);
    eventGrid->addWidget(label(QStringLiteral("Schedule type"), eventFrame), 0, 2);
    eventGrid->addWidget(txtEventScheduleType, 0, 3);
    eventGrid->addWidget(label(QStringLiteral("Description"), eventFrame), 1, 0, Qt::AlignTop);
    eventGrid->addWidget(txtEventDescription, 1, 1, 1, 3);
    eventGrid->setColumnStretch(1, 3);
    eventGrid->setColumnStretch(3, 1);

    auto *taskFrame = new QGroupBox(QStringLiteral(" Task Information "), this);
    txtTaskName = new QLineEdit(taskFrame);
    txtTaskName->setObjectName(QStringLiteral("txtTaskName"));
    txtTaskName->setMaxLength(100);
    chkTaskActive = new QCheckBox(QStringLiteral("Disabled"), taskFrame);
    chkTaskActive->setObjectName(QStringLiteral("chkTaskActive"));
    auto *taskRow = new QHBoxLayout(taskFrame);
    taskRow->addWidget(label(QStringLiteral("Task name"), taskFrame));
    taskRow->addWidget(txtTaskName, 1);
    taskRow->addWidget(chkTaskActive);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(messageTab(), QStringLiteral("Message and Filters"));
    SSTab1->addTab(recipientsTab(), QStringLiteral("Recipients"));
    SSTab1->addTab(recurrenceTab(), QStringLiteral("Task Recurrence"));
    SSTab1->addTab(storesTab(), QStringLiteral("Site Task Allocation"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(eventFrame);
    layout->addWidget(taskFrame);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(okCancel(*this, cmdOK, cmdCancel));
    resize(twips(10800), twips(9000));

    connect(cmdOK, &QPushButton::clicked, this, [this] { trapped(sub("cmdOK_Click"), [this] { cmdOK_Click(); }); });
}

QWidget *frmRemoteEventTask::messageTab()
{
    auto *tab = new QWidget;
    rtAlertText = new QPlainTextEdit(tab);
    rtAlertText->setObjectName(QStringLiteral("rtAlertText"));
    txtCharCount = new QLineEdit(QStringLiteral("0"), tab);
    txtCharCount->setObjectName(QStringLiteral("txtCharCount"));
    txtCharCount->setReadOnly(true);
    txtCharCount->setFrame(false);
    txtCharCount->setMaximumWidth(twips(900));
    QFont bold = txtCharCount->font();
    bold.setBold(true);
    txtCharCount->setFont(bold);
    cmdInsertEventVariable = button("cmdInsertEventVariable", QStringLiteral("Insert Event Data"), tab);
    cmdClearMessage = button("cmdClearMessage", QStringLiteral("Clear"), tab);

    vsfTaskFilters = new QTableView(tab);
    vsfTaskFilters->setObjectName(QStringLiteral("vsfTaskFilters"));
    vsfTaskFilters->setModel(&m_filters);
    auto *delegate = new FilterGridDelegate(vsfTaskFilters);
    vsfTaskFilters->setItemDelegate(delegate);
    vsfTaskFilters->verticalHeader()->hide();
    vsfTaskFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    vsfTaskFilters->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vsfTaskFilters->horizontalHeader()->setStretchLastSection(true);
    for (const QString &key : FilterRowsModel::hiddenKeys())
        vsfTaskFilters->setColumnHidden(FilterRowsModel::column(key), true);
    cmdAddCondition = button("cmdAddCondition", QStringLiteral("Add new condition"), tab);
    cmdRemoveCondition = button("cmdRemoveCondition", QStringLiteral("Remove condition"), tab);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(label(QStringLiteral("Characters used:"), tab));
    countRow->addWidget(txtCharCount);
    countRow->addStretch();
    countRow->addWidget(cmdInsertEventVariable);
    countRow->addWidget(cmdClearMessage);
    auto *filterButtons = new QHBoxLayout;
    filterButtons->addStretch();
    filterButtons->addWidget(cmdAddCondition);
    filterButtons->addWidget(cmdRemoveCondition);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(label(QStringLiteral("Compose Message"), tab));
    layout->addWidget(rtAlertText, 2);
    layout->addLayout(countRow);
    layout->addWidget(label(QStringLiteral("Filter Conditions"), tab));
    layout->addWidget(vsfTaskFilters, 3);
    layout->addLayout(filterButtons);

    connect(rtAlertText, &QPlainTextEdit::textChanged, this, [this] {
        txtCharCount->setText(QString::number(TaskText::toStored(rtAlertText->toPlainText()).size()));
    });
    connect(cmdInsertEventVariable, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdInsertEventVariable_Click"), [this] { cmdInsertEventVariable_Click(); }); });
    connect(cmdClearMessage, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdClearMessage_Click"), [this] { cmdClearMessage_Click(); }); });
    connect(cmdAddCondition, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdAddCondition_Click"), [this] { cmdAddCondition_Click(); }); });
    connect(cmdRemoveCondition, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdRemoveCondition_Click"), [this] { cmdRemoveCondition_Click(); }); });
    connect(delegate, &FilterGridDelegate::cellButtonClicked, this, &frmRemoteEventTask::vsfTaskFilters_CellButtonClick);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this] { trapped(sub("vsfTaskFilters_AfterEdit"), [this] { sizeFilterColumns(); }); });
    return tab;
}

QWidget *frmRemoteEventTask::recipientsTab()
{
    auto *tab = new QWidget;
    lvwPeople = new QTreeWidget(tab);
    lvwPeople->setObjectName(QStringLiteral("lvwPeople"));
    lvwPeople->setRootIsDecorated(false);
    lvwPeople->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("CONTACT_TYPE"),
                                QStringLiteral("CONTACT_CODE"), QStringLiteral("SMS_ABGROUPS_ID"),
                                QStringLiteral("UNIQUE_KEY")});
    for (int column = ContactType; column <= UniqueKey; ++column)
        lvwPeople->setColumnHidden(column, true);
    lvwPeople->setColumnWidth(Name, twips(10000) * 4 / 10);
    cmdAddressBook = button("cmdAddressBook", QStringLiteral("From Address &Book"), tab);
    cmdEventDataRecipient = button("cmdEventDataRecipient", QStringLiteral("From Event Data"), tab);
    cmdRemove = button("cmdRemove", QStringLiteral("&Remove"), tab);
    cmdClear = button("cmdClear", QStringLiteral("Clear &List"), tab);
    cmdRemove->setEnabled(false);
    cmdClear->setEnabled(false);

    auto *side = new QVBoxLayout;
    side->addWidget(cmdAddressBook);
    side->addWidget(cmdEventDataRecipient);
    side->addSpacing(12);
    side->addWidget(cmdRemove);
    side->addWidget(cmdClear);
    side->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(lvwPeople, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(label(QStringLiteral("Recipients"), tab));
    layout->addLayout(body);

    connect(cmdAddressBook, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdAddressbook_Click"), [this] { cmdAddressBook_Click(); }); });
    connect(cmdEventDataRecipient, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdEventDataRecipient_Click"), [this] { cmdEventDataRecipient_Click(); }); });
    connect(cmdRemove, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdRemove_Click"), [this] { cmdRemove_Click(); }); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { trapped(sub("cmdClear_Click"), [this] { cmdClear_Click(); }); });
    return tab;
}

QWidget *frmRemoteEventTask::recurrenceTab()
{
    auto *tab = new QWidget;
    auto *patternFrame = new QGroupBox(QStringLiteral(" Recurrence pattern "), tab);
    patternGroup = new QButtonGroup(this);
    const char *patterns[3] = {"Hourly", "Daily", "Weekly"};
    auto *options = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optRecurrencePattern[i] = new QRadioButton(QString::fromLatin1(patterns[i]), patternFrame);
        optRecurrencePattern[i]->setObjectName(QStringLiteral("optRecurrencePattern%1").arg(i));
        patternGroup->addButton(optRecurrencePattern[i], i);
        options->addWidget(optRecurrencePattern[i]);
    }
    options->addStretch();

    patternFrames = new QStackedWidget(patternFrame);
    auto *fraHourly = new QWidget;
    fraHourly->setObjectName(QStringLiteral("fraHourly"));
    txtPatternHourlyInterval = new QLineEdit(QStringLiteral("1"), fraHourly);
    txtPatternHourlyInterval->setObjectName(QStringLiteral("txtPatternHourlyInterval"));
    txtPatternHourlyInterval->setMaxLength(2);
    txtPatternHourlyInterval->setAlignment(Qt::AlignRight);
    txtPatternHourlyInterval->setMaximumWidth(twips(600));
    NumericBoxFilter::install(*txtPatternHourlyInterval, true);
    updTryCount = new QSpinBox(fraHourly);
    updTryCount->setObjectName(QStringLiteral("updTryCount"));
    updTryCount->setRange(1, 23);
    updTryCount->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    updTryCount->setMaximumWidth(twips(300));
    updTryCount->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    // The up-down steps the box's number.
    connect(updTryCount, &QSpinBox::valueChanged, this,
            [this](int value) { txtPatternHourlyInterval->setText(QString::number(value)); });
    connect(txtPatternHourlyInterval, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QSignalBlocker block(updTryCount);
        updTryCount->setValue(text.toInt());
    });
    auto *hourly = new QHBoxLayout(fraHourly);
    hourly->addWidget(label(QStringLiteral("Every"), fraHourly));
    hourly->addWidget(txtPatternHourlyInterval);
    hourly->addWidget(updTryCount);
    hourly->addWidget(label(QStringLiteral("hour(s)"), fraHourly));
    hourly->addStretch();

    auto *fraDaily = new QWidget;
    fraDaily->setObjectName(QStringLiteral("fraDaily"));
    dtPatternDailyTime = new QTimeEdit(fraDaily);
    dtPatternDailyTime->setObjectName(QStringLiteral("dtPatternDailyTime"));
    dtPatternDailyTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *daily = new QHBoxLayout(fraDaily);
    daily->addWidget(label(QStringLiteral("Every day at"), fraDaily));
    daily->addWidget(dtPatternDailyTime);
    daily->addStretch();

    auto *fraWeekly = new QWidget;
    fraWeekly->setObjectName(QStringLiteral("fraWeekly"));
    auto *weekly = new QGridLayout(fraWeekly);
    weekly->addWidget(label(QStringLiteral("Every"), fraWeekly), 0, 0);
    for (int day = 0; day < 7; ++day) {
        chkDay[day] = new QCheckBox(QString::fromLatin1(DayNames[day]), fraWeekly);
        chkDay[day]->setObjectName(QStringLiteral("chk") + QString::fromLatin1(DayNames[day]));
        weekly->addWidget(chkDay[day], day < 4 ? 0 : 1, 1 + (day < 4 ? day : day - 4));
    }
    dtPatternWeeklyTime = new QTimeEdit(fraWeekly);
    dtPatternWeeklyTime->setObjectName(QStringLiteral("dtPatternWeeklyTime"));
    dtPatternWeeklyTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    weekly->addWidget(label(QStringLiteral("At"), fraWeekly), 2, 0);
    weekly->addWidget(dtPatternWeeklyTime, 2, 1);
    weekly->setRowStretch(3, 1);
    for (QWidget *frame : {static_cast<QWidget *>(fraHourly), static_cast<QWidget *>(fraDaily)})
        frame->layout()->setAlignment(Qt::AlignTop);
    patternFrames->addWidget(fraHourly);
    patternFrames->addWidget(fraDaily);
    patternFrames->addWidget(fraWeekly);

    auto *patternRow = new QHBoxLayout(patternFrame);
    patternRow->addLayout(options);
    patternRow->addWidget(patternFrames, 1);

    auto *rangeFrame = new QGroupBox(QStringLiteral(" Recurrence range "), tab);
    rangeFrame->setObjectName(QStringLiteral("fraRange"));
    dtRangeStartFrom = new QDateEdit(rangeFrame);
    dtRangeStartFrom->setObjectName(QStringLiteral("dtRangeStartFrom"));
    dtRangeStartFrom->setDisplayFormat(QStringLiteral("ddd dd/MM/yyyy"));
    dtRangeStartFrom->setCalendarPopup(true);
    rangeGroup = new QButtonGroup(this);
    const char *ranges[3] = {"No end date", "End after:", "End by:"};
    for (int i = 0; i < 3; ++i) {
        optRecurrenceRange[i] = new QRadioButton(QString::fromLatin1(ranges[i]), rangeFrame);
        optRecurrenceRange[i]->setObjectName(QStringLiteral("optRecurrenceRange%1").arg(i));
        rangeGroup->addButton(optRecurrenceRange[i], i);
    }
    txtRangeEndAfter = new QLineEdit(QStringLiteral("10"), rangeFrame);
    txtRangeEndAfter->setObjectName(QStringLiteral("txtRangeEndAfter"));
    txtRangeEndAfter->setMaxLength(3);
    txtRangeEndAfter->setAlignment(Qt::AlignRight);
    txtRangeEndAfter->setMaximumWidth(twips(700));
    dtRangeEndBy = new QDateEdit(rangeFrame);
    dtRangeEndBy->setObjectName(QStringLiteral("dtRangeEndBy"));
    dtRangeEndBy->setDisplayFormat(QStringLiteral("ddd dd/MM/yyyy"));
    dtRangeEndBy->setCalendarPopup(true);
    auto *range = new QGridLayout(rangeFrame);
    range->addWidget(label(QStringLiteral("Start:"), rangeFrame), 0, 0);
    range->addWidget(dtRangeStartFrom, 0, 1);
    range->addWidget(optRecurrenceRange[0], 0, 2);
    range->addWidget(optRecurrenceRange[1], 1, 2);
    auto *after = new QHBoxLayout;
    after->addWidget(txtRangeEndAfter);
    after->addWidget(label(QStringLiteral("occurences"), rangeFrame));
    after->addStretch();
    range->addLayout(after, 1, 3);
    range->addWidget(optRecurrenceRange[2], 2, 2);
    range->addWidget(dtRangeEndBy, 2, 3);
    range->setColumnStretch(4, 1);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(patternFrame);
    layout->addWidget(rangeFrame);
    layout->addStretch();

    connect(patternGroup, &QButtonGroup::idClicked, this, [this](int index) {
        trapped(sub("optRecurrencePattern_Click"), [this, index] { optRecurrencePattern_Click(index); });
    });
    connect(rangeGroup, &QButtonGroup::idClicked, this, [this](int index) {
        trapped(sub("optRecurrenceRange_Click"), [this, index] { optRecurrenceRange_Click(index); });
    });
    return tab;
}

QWidget *frmRemoteEventTask::storesTab()
{
    auto *tab = new QWidget;
    lvwPOSStore = storeList("lvwPOSStore", tab);
    lvwPOSStoreSelected = storeList("lvwPOSStoreSelected", tab);
    cmdSelect = button("cmdSelect", QStringLiteral(">> Select"), tab);
    cmdRemoveSelect = button("cmdRemoveSelect", QStringLiteral("<< Remove"), tab);
    chkMarkAllStore = new QCheckBox(QStringLiteral("Mark All"), tab);
    chkMarkAllStore->setObjectName(QStringLiteral("chkMarkAllStore"));
    chkMarkAllStoreSelected = new QCheckBox(QStringLiteral("Mark All"), tab);
    chkMarkAllStoreSelected->setObjectName(QStringLiteral("chkMarkAllStoreSelected"));

    auto *left = new QVBoxLayout;
    left->addWidget(label(QStringLiteral("List Of All POS Stores:"), tab));
    left->addWidget(lvwPOSStore, 1);
    left->addWidget(chkMarkAllStore);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdSelect);
    middle->addWidget(cmdRemoveSelect);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(label(QStringLiteral("List Of POS Stores assigned to this task:"), tab));
    right->addWidget(lvwPOSStoreSelected, 1);
    right->addWidget(chkMarkAllStoreSelected);
    auto *layout = new QHBoxLayout(tab);
    layout->addLayout(left, 1);
    layout->addLayout(middle);
    layout->addLayout(right, 1);

    connect(cmdSelect, &QPushButton::clicked, this, [this] { trapped(sub("cmdSelect_Click"), [this] { cmdSelect_Click(); }); });
    connect(cmdRemoveSelect, &QPushButton::clicked, this,
            [this] { trapped(sub("cmdRemoveSelect_Click"), [this] { cmdRemoveSelect_Click(); }); });
    connect(chkMarkAllStore, &QCheckBox::clicked, this, [this] {
        trapped(sub("chkMarkAllStore_Click"), [this] { markAll(*lvwPOSStore, *chkMarkAllStore); });
    });
    connect(chkMarkAllStoreSelected, &QCheckBox::clicked, this, [this] {
        trapped(sub("chkMarkAllStoreSelected_Click"), [this] { markAll(*lvwPOSStoreSelected, *chkMarkAllStoreSelected); });
    });
    return tab;
}

void frmRemoteEventTask::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Form_Load();
}

void frmRemoteEventTask::Form_Load()
{
    setWindowTitle(m_taskCode.trimmed().isEmpty() ? QStringLiteral("New Task") : QStringLiteral("Modify Task"));
    m_loadComplete = false;
    trapped(TaskLoader::ErrorText, [this] {
        RuntimeState &state = RuntimeState::instance();
        if (!state.BaseData)
            throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"));
        TaskData data = TaskLoader(*state.BaseData, state.ServerDBString, state.ServerDBType)
                            .load(m_eventCode, m_taskCode, QDate::currentDate());
        show(data);
        if (data.failed)
            throw ErrorException(data.error);
        m_loadComplete = true;
    });
}

void frmRemoteEventTask::show(const TaskData &data)
{
    m_loaded = data;
    showRecurrence(data.recurrence);
    txtEventName->setText(data.txtEventName);
    txtEventDescription->setPlainText(data.txtEventDescription);
    txtEventScheduleType->setText(data.txtEventScheduleType);
    txtTaskName->setText(data.txtTaskName);
    chkTaskActive->setChecked(data.chkTaskActive);
    rtAlertText->setPlainText(TaskText::toShown(data.rtAlertText));
    m_filters.setConditions(data.filters);
    m_multipleValues = data.multipleValues;
    sizeFilterColumns();
    if (!data.filters.isEmpty())
        vsfTaskFilters->setCurrentIndex(m_filters.index(0, FilterRowsModel::column(QStringLiteral("SEQ"))));
    showRecipients(data.recipients);
    enableRecipientButtons();
    if (data.scheduleWarning)
        Service::ShowServerMessage(TaskLoader::ScheduleWarning, Warning);
    if (data.reached >= TaskData::Stores) {
        SSTab1->setTabVisible(2, data.showRecurrenceTab);
        SSTab1->setTabVisible(3, data.IsPOSTask);
    }
    showStores(*lvwPOSStore, data.allStores);
    showStores(*lvwPOSStoreSelected, data.allocatedStores);
    SSTab1->setCurrentIndex(data.IsPOSTask ? 3 : 0);
    txtTaskName->setFocus();
}

void frmRemoteEventTask::showRecurrence(const RecurrenceForm &form)
{
    optRecurrencePattern[form.pattern]->setChecked(true);
    optRecurrencePattern_Click(form.pattern);
    txtPatternHourlyInterval->setText(form.hourlyInterval);
    dtPatternDailyTime->setTime(form.dailyTime);
    for (int day = 0; day < 7; ++day)
        chkDay[day]->setChecked(form.days.at(day));
    dtPatternWeeklyTime->setTime(form.weeklyTime);
    dtRangeStartFrom->setDate(form.startDate);
    optRecurrenceRange[form.range]->setChecked(true);
    optRecurrenceRange_Click(form.range);
    txtRangeEndAfter->setText(form.endAfter);
    dtRangeEndBy->setDate(form.endBy);
}

RecurrenceForm frmRemoteEventTask::readRecurrence() const
{
    RecurrenceForm form;
    form.pattern = std::max(0, patternGroup->checkedId());
    form.hourlyInterval = txtPatternHourlyInterval->text();
    form.dailyTime = dtPatternDailyTime->time();
    for (int day = 0; day < 7; ++day)
        form.days.at(day) = chkDay[day]->isChecked();
    form.weeklyTime = dtPatternWeeklyTime->time();
    form.startDate = dtRangeStartFrom->date();
    form.range = std::max(0, rangeGroup->checkedId());
    form.endAfter = txtRangeEndAfter->text();
    form.endBy = dtRangeEndBy->date();
    return form;
}

TaskForm frmRemoteEventTask::readForm() const
{
    TaskForm form;
    form.EventCode = m_eventCode;
    form.TaskCode = m_taskCode;
    form.txtTaskName = txtTaskName->text();
    form.rtAlertText = TaskText::toStored(rtAlertText->toPlainText());
    form.chkTaskActive = chkTaskActive->isChecked();
    form.filters = m_filters.conditions();
    form.multipleValues = m_multipleValues;
    form.recipients = recipients();
    form.recurrence = readRecurrence();
    form.allocatedStores = stores(*lvwPOSStoreSelected);
    form.LoadedTaskName = m_loaded.LoadedTaskName;
    form.EventScheduleType = m_loaded.EventScheduleType;
    form.IsPOSTask = m_loaded.IsPOSTask;
    form.AllocatedStoreCodes = m_loaded.AllocatedStoreCodes;
    return form;
}

void frmRemoteEventTask::optRecurrencePattern_Click(int index)
{
    patternFrames->setCurrentIndex(index);
}

void frmRemoteEventTask::optRecurrenceRange_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    txtRangeEndAfter->setEnabled(index == 1);
    dtRangeEndBy->setEnabled(index == 2);
}

void frmRemoteEventTask::cmdInsertEventVariable_Click()
{
    const QString name = frmRemoteEventVars::pick(m_eventCode, QStringLiteral("B"), this);
    if (!name.isEmpty())
        rtAlertText->insertPlainText(QLatin1Char('<') + name + QLatin1Char('>'));
    rtAlertText->setFocus();
}

void frmRemoteEventTask::cmdClearMessage_Click()
{
    if (Service::ShowServerMessage(QStringLiteral("Clear the message area?"), Question) != Yes)
        return;
    rtAlertText->clear();
    rtAlertText->setFocus();
}

void frmRemoteEventTask::sizeFilterColumns()
{
    vsfTaskFilters->resizeColumnsToContents();
    const int widths[] = {0, 0, 0, 300, 1000, 2000, 2000, 0, 2000};
    // The last column (Value) takes the rest of the width.
    for (int column = 1; column < m_filters.columnCount() - 1; ++column) {
        if (vsfTaskFilters->isColumnHidden(column))
            continue;
        const int wanted = std::max(twips(widths[column]), vsfTaskFilters->columnWidth(column) + twips(ExtraSpace));
        vsfTaskFilters->setColumnWidth(column, wanted);
    }
}

void frmRemoteEventTask::cmdAddCondition_Click()
{
    const int row = m_filters.addCondition();
    vsfTaskFilters->setCurrentIndex(m_filters.index(row, FilterRowsModel::column(QStringLiteral("KVS$EVENT_VARS_NAME"))));
    sizeFilterColumns();
    vsfTaskFilters->setFocus();
}

void frmRemoteEventTask::cmdRemoveCondition_Click()
{
    const int row = vsfTaskFilters->currentIndex().row();
    if (row < 0 || m_filters.rowCount() == 0)
        return;
    if (Service::ShowServerMessage(QStringLiteral("Are you sure you want to remove this Filter row?"), Question) != Yes)
        return;
    const FilterCondition &condition = m_filters.condition(row);
    if (FilterCondition::IsMultiSelectOperator(condition.OPERATOR))
        m_multipleValues.DeleteMultipleValues(FilterCondition::seqNumber(condition.SEQ));
    m_filters.removeCondition(row);
    vsfTaskFilters->setFocus();
}

void frmRemoteEventTask::vsfTaskFilters_CellButtonClick(int row, int column)
{
    trapped(sub("vsfTaskFilters_CellButtonClick"), [this, row, column] {
        const QString key = FilterCondition::columnKeys().value(column);
        if (key == QLatin1String("KVS$EVENT_VARS_NAME")) {
            const QString name = frmRemoteEventVars::pick(m_eventCode, QStringLiteral("B"), this);
            if (!name.isEmpty()) {
                m_filters.setCell(row, key, name);
                sizeFilterColumns();
            }
        } else if (key == QLatin1String("VALUE")) {
            trapped(sub("GetMultiplevaluesForFilter"), [this, row] { GetMultiplevaluesForFilter(row); });
        }
    });
}

void frmRemoteEventTask::GetMultiplevaluesForFilter(int row)
{
    const FilterCondition condition = m_filters.condition(row);
    if (condition.KVS$EVENT_VARS_NAME.trimmed().isEmpty()) {
        Service::ShowServerMessage(QStringLiteral("Please select the Event Data first."), Warning);
        return;
    }
    if (!FilterCondition::IsMultiSelectOperator(condition.OPERATOR)) {
        Service::ShowServerMessage(QStringLiteral("The currently selected operator '%1' does not support Multiple "
                                                  "Values.\r\nOnly the 'IN' operator supports selection of Multiple "
                                                  "Values.")
                                       .arg(condition.OPERATOR),
                                   Warning);
        return;
    }
    const QString lookup = m_loaded.lookupSql(condition.KVS$EVENT_VARS_NAME);
    if (lookup.isEmpty()) {
        Service::ShowServerMessage(
            QStringLiteral("No Lookup Query has been defined for Event Variable '%1'.").arg(condition.KVS$EVENT_VARS_NAME),
            Warning);
        return;
    }
    const qint16 seq = FilterCondition::seqNumber(condition.SEQ);
    frmRemoteEventTaskFilterValues picker(m_multipleValues, this);
    picker.setSelectedFilterCode(condition.CODE);
    picker.setSelectedFilterSeq(condition.SEQ);
    picker.setSelectedEventVariable(condition.KVS$EVENT_VARS_NAME);
    picker.setSelectedEventVariableLookupSQL(lookup);
    picker.exec();
    m_filters.setCell(row, QStringLiteral("VALUE"), FilterCondition::valueSummary(m_multipleValues.countForSeq(seq)));
    sizeFilterColumns();
}

void frmRemoteEventTask::showRecipients(const QList<TaskRecipient> &recipients)
{
    lvwPeople->clear();
    for (const TaskRecipient &recipient : recipients) {
        auto *item = new QTreeWidgetItem(lvwPeople, QStringList{recipient.text, recipient.description,
                                                                recipient.CONTACT_TYPE, recipient.CONTACT_CODE,
                                                                recipient.SMS_ABGROUPS_ID, recipient.UNIQUE_KEY});
        item->setIcon(Name, contactTypeIcon(recipient.icon));
        item->setData(Name, Qt::UserRole, recipient.icon);
    }
    lvwPeople->resizeColumnToContents(Name);
    lvwPeople->setColumnWidth(Name, std::max(lvwPeople->columnWidth(Name) + twips(ExtraSpace), lvwPeople->width() * 4 / 10));
}

QList<TaskRecipient> frmRemoteEventTask::recipients() const
{
    QList<TaskRecipient> list;
    for (int i = 0; i < lvwPeople->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwPeople->topLevelItem(i);
        list.append({item->text(Name), item->text(Description), item->text(ContactType), item->text(ContactCode),
                     item->text(GroupId), item->text(UniqueKey), item->data(Name, Qt::UserRole).toInt()});
    }
    return list;
}

void frmRemoteEventTask::enableRecipientButtons()
{
    const bool any = lvwPeople->topLevelItemCount() > 0;
    cmdRemove->setEnabled(any);
    cmdClear->setEnabled(any);
}

void frmRemoteEventTask::cmdAddressBook_Click()
{
    const RuntimeState &state = RuntimeState::instance();
    std::unique_ptr<QObject> book = ComRegistry().create(QStringLiteral("QOVAAddressBook.clsMain"));
    if (!book)
        throw ErrorException(429, QStringLiteral("ActiveX component can't create object"));
    const qint16 init = ComponentObject::invoke(*book, "Init",
                                                {QString(), state.ServerDBString, 1, state.ServerDBType,
                                                 state.ServerLogFile})
                            .value<qint16>();
    if (init == 0) {
        Service::AppendLogLine(state.ServerLogFile, QStringLiteral("Could not load AddressBook. Init() failed."));
        return;
    }
    const qint16 loaded =
        ComponentObject::invoke(*book, "LoadRecipients", {state.CurrentUserID, false, m_loaded.IsPOSTask}).value<qint16>();
    if (loaded != 1) {
        Service::AppendLogLine(state.ServerLogFile, QStringLiteral("Task Recipient selection failed."));
        return;
    }
    QList<TaskRecipient> list = recipients();
    TaskRecipient::addEntries(list, ComponentObject::read(*book, "SelectedRecipients").toStringList());
    showRecipients(list);
    enableRecipientButtons();
}

void frmRemoteEventTask::cmdEventDataRecipient_Click()
{
    const QString name = frmRemoteEventVars::pick(m_eventCode, QStringLiteral("R"), this);
    if (!name.isEmpty()) {
        QList<TaskRecipient> list = recipients();
        TaskRecipient::addUnique(list, TaskRecipient::eventData(name));
        showRecipients(list);
        enableRecipientButtons();
    }
    lvwPeople->setFocus();
}

void frmRemoteEventTask::cmdRemove_Click()
{
    QTreeWidgetItem *item = lvwPeople->currentItem();
    if (!item || !item->isSelected())
        return;
    delete item;
    enableRecipientButtons();
}

void frmRemoteEventTask::cmdClear_Click()
{
    if (Service::ShowServerMessage(QStringLiteral("Are you sure you want to clear the list?"), YesNo) != Yes)
        return;
    lvwPeople->clear();
    enableRecipientButtons();
}

void frmRemoteEventTask::showStores(QTreeWidget &list, const QList<PosStore> &stores)
{
    list.clear();
    for (const PosStore &store : stores) {
        auto *item = new QTreeWidgetItem(&list, QStringList{store.name, store.alias, store.code});
        item->setData(StoreName, Qt::UserRole, store.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(StoreName, store.checked ? Qt::Checked : Qt::Unchecked);
    }
    list.resizeColumnToContents(StoreName);
    list.setColumnWidth(StoreName, std::max(list.columnWidth(StoreName) + twips(ExtraSpace), list.width() * 4 / 10));
}

QList<PosStore> frmRemoteEventTask::stores(const QTreeWidget &list)
{
    QList<PosStore> stores;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        stores.append({item->data(StoreName, Qt::UserRole).toString(), item->text(StoreName), item->text(StoreAlias),
                       item->text(StoreCode), item->checkState(StoreName) == Qt::Checked});
    }
    return stores;
}

void frmRemoteEventTask::cmdSelect_Click()
{
    QList<PosStore> all = stores(*lvwPOSStore);
    QList<PosStore> allocated = stores(*lvwPOSStoreSelected);
    if (all.isEmpty())
        return;
    PosStore::select(all, allocated);
    showStores(*lvwPOSStore, all);
    showStores(*lvwPOSStoreSelected, allocated);
    chkMarkAllStore->setChecked(false);
}

void frmRemoteEventTask::cmdRemoveSelect_Click()
{
    QList<PosStore> allocated = stores(*lvwPOSStoreSelected);
    if (allocated.isEmpty())
        return;
    PosStore::remove(allocated);
    showStores(*lvwPOSStoreSelected, allocated);
    chkMarkAllStoreSelected->setChecked(false);
}

void frmRemoteEventTask::markAll(QTreeWidget &list, QCheckBox &box)
{
    QList<PosStore> entries = stores(list);
    box.setChecked(PosStore::markAll(entries, box.isChecked()));
    showStores(list, entries);
}

void frmRemoteEventTask::cmdOK_Click()
{
    if (!m_loadComplete) {
        Service::ShowServerMessage(QStringLiteral("The record could not be loaded completely, so it cannot be saved. "
                                                  "Please close the window and open it again."),
                                   Warning);
        return;
    }
    const TaskForm form = readForm();
    const RuntimeState &state = RuntimeState::instance();
    const TaskStore store(state.ServerDBString, state.ServerDBType);
    const TaskValidator::Result check =
        TaskValidator::Data_Is_Valid(form, [&store](const QString &name) { return store.nameInUse(name); });
    if (check.scheduleFailed)
        Service::LogErrorDetails(RecurrenceSchedule::ErrorText, false, check.scheduleError);
    if (check.failed)
        Service::LogErrorDetails(TaskValidator::ErrorText, false, check.error);
    for (const QString &warning : check.warnings)
        Service::ShowServerMessage(warning, Warning);
    if (!check.focus.isEmpty()) {
        if (check.focus == QLatin1String("optRecurrencePattern0") && SSTab1->isTabVisible(2))
            SSTab1->setCurrentIndex(2);
        if (auto *target = findChild<QWidget *>(check.focus))
            target->setFocus();
    }
    if (check.status != 1)
        return;

    const TaskStore::Saved saved = store.save(form, check.ScheduleText);
    if (!saved.ok) {
        Service::LogErrorDetails(TaskStore::ErrorText, false, saved.error);
        Service::ShowServerMessage(TaskStore::FailedWarning, Warning);
        return;
    }
    if (form.isNewTask()) {
        m_console.Load_Treeview();
        m_console.selectNode(saved.SavedNodeKey);
        m_console.ProcessNodeClick(saved.SavedNodeKey);
    } else {
        m_console.Load_ListView(state.CurrentNodeType, state.CurrentNodeID);
    }
    accept();
}
