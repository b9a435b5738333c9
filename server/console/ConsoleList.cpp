#include "server/console/ConsoleList.h"

#include "common/ErrorRecord.h"
#include "server/console/IBaseData.h"
#include "server/console/ListFormatters.h"
#include "server/console/ListLayout.h"
#include "server/console/SortToggle.h"
#include "server/console/TextOrderItem.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

namespace {

const QString LoadError = QStringLiteral("Error occured while loading ListView. Sub: Load_ListView");
const QString UsersError = QStringLiteral("Error occured while listing users. Sub: ListUser");
const QString AccountsError = QStringLiteral("Error occured while listing Accounts. Sub: ListAccounts");
const QString ServicesError = QStringLiteral("Error occured while listing Agent Services. Sub: ListService");
const QString RulesError = QStringLiteral("Error occured while listing Rules. Sub: ListRules");
const QString ProcessorError = QStringLiteral("Error while listing Message Processor");
const QString JobsError = QStringLiteral("Error occured while listing Jobs. Sub: ListJobs");
const QString CategoriesError =
    QStringLiteral("Error occured while listing Contact Categories. Sub: ListContactCategories");
const QString EventsError = QStringLiteral("Error occured while listing Remote Events. Sub: ListEvents");
const QString ModuleEventsError =
    QStringLiteral("Error occured while ModuleWise listing of Remote Events. Sub: ListEventsModuleWise");
const QString TasksError = QStringLiteral("Error occured while listing Remote Event Tasks. Sub: ListEventTasks");
const QString SortError = QStringLiteral("Error while sorting the list. Sub : lvwGeneral_ColumnClick");
const QString DblClickError = QStringLiteral("Error while loading listitem for editing. Sub : lvwGeneral_DblClick");
const QString GotFocusError = QStringLiteral("Error when selecting list item. Sub : lvwGeneral_GotFocus");
const QString ItemClickError = QStringLiteral("Error when selecting list item. Sub : lvwGeneral_ItemClick");
const QString KeyDownError = QStringLiteral("Error when key pressed in list. Sub : lvwGeneral_KeyDown");
const QString MouseUpError = QStringLiteral("Error when mouse clicked on list. Sub : lvwGeneral_MouseUp");

ErrorException noObject()
{
    return ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                          QStringLiteral("ConsoleList"));
}

ErrorException noCurrentRecord()
{
    return ErrorException(3021,
                          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                         "Requested operation requires a current record."),
                          QStringLiteral("ConsoleList"));
}

QVariant field(const DbResultSet &row, const char *name)
{
    return row.value(QString::fromLatin1(name));
}

QString fieldText(const DbResultSet &row, const char *name)
{
    return ListFormatters::text(field(row, name));
}

} // namespace

ConsoleList::ConsoleList(QTreeWidget &lvwGeneral, Hooks hooks, QObject *parent)
    : QObject(parent), m_list(lvwGeneral), m_hooks(std::move(hooks))
{
    m_list.setRootIsDecorated(false);
    m_list.setItemsExpandable(false);
    m_list.setUniformRowHeights(true);
    m_list.setAllColumnsShowFocus(true);
    m_list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list.setSelectionMode(QAbstractItemView::SingleSelection);
    m_list.setSortingEnabled(false); // the list sorts itself, by its own rule
    m_list.header()->setStretchLastSection(false);
    m_list.header()->setSectionsClickable(true);
    // The context menu opens on the right mouse-up after an item click, not
    // on the platform's menu event, which must not reach the window either.
    m_list.setContextMenuPolicy(Qt::PreventContextMenu);

    connect(m_list.header(), &QHeaderView::sectionClicked, this, &ConsoleList::lvwGeneral_ColumnClick);
    connect(&m_list, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) { lvwGeneral_ItemClick(item); });
    m_list.installEventFilter(this);
    m_list.viewport()->installEventFilter(this);
}

bool ConsoleList::isListType(const QString &nodeType)
{
    return ListLayout::isListType(nodeType);
}

template <class Body>
void ConsoleList::trapped(const QString &errorText, Body &&body)
{
    try {
        body();
    } catch (...) {
        Service::LogErrorDetails(errorText, false);
    }
}

// ---- Columns and dispatch ----------------------------------------------------

void ConsoleList::Load_ListView(const QString &nodeType, const QString &nodeId)
{
    trapped(LoadError, [&] {
        m_list.setSelectionMode(QAbstractItemView::SingleSelection);
        const ListLayout layout = ListLayout::forNode(nodeType, nodeId);
        const int width = m_list.width();

        auto *header = new QTreeWidgetItem;
        for (int i = 0; i < layout.columns.size(); ++i) {
            header->setText(i, layout.columns.at(i).caption);
            header->setData(i, HeaderTagRole, layout.columns.at(i).tag);
        }
        m_list.setHeaderItem(header);
        for (int i = 0; i < layout.columns.size(); ++i)
            m_list.setColumnWidth(i, qRound(layout.columns.at(i).fraction * width));
        if (layout.columns.isEmpty())
            m_list.clear(); // items without columns could still be clicked or deleted

        using F = ListLayout::Filler;
        switch (layout.filler) {
        case F::Users: ListUser(); break;
        case F::Accounts: ListAccounts(); break;
        case F::Services: ListService(); break;
        case F::Rules: ListRules(); break;
        case F::MessageProcessor: ListMesssageProcessor(); break;
        case F::Jobs: ListJobs(); break;
        case F::ContactCategories: ListContactCategories(); break;
        case F::Events: ListEvents(); break;
        case F::EventTasks: ListEventTasks(nodeId); break;
        case F::EventsModuleWise: {
            bool ok = false;
            const qint32 moduleCode = nodeId.trimmed().toInt(&ok);
            if (!ok)
                throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("Load_ListView"));
            ListEventsModuleWise(moduleCode);
            break;
        }
        case F::None: break;
        }
    });
}

// ---- Fillers -------------------------------------------------------------------

IBaseData &ConsoleList::data() const
{
    const std::shared_ptr<IBaseData> &data = RuntimeState::instance().BaseData;
    if (!data)
        throw noObject();
    return *data;
}

DbResultSet ConsoleList::rowsOf(std::optional<DbResultSet> rows)
{
    if (!rows) {
        m_list.clear();
        throw noObject();
    }
    rows->moveFirst();
    return std::move(*rows);
}

void ConsoleList::addItem(const QString &key, const QStringList &texts, const QString &tag)
{
    auto *item = new TextOrderItem(texts);
    item->setData(0, KeyRole, key);
    item->setData(0, TagRole, tag);
    m_list.addTopLevelItem(item);
}

void ConsoleList::finishList(int sortColumn, int markedColumn)
{
    clearHeaderImages();
    m_sortColumn = sortColumn;
    m_sortOrder = Qt::AscendingOrder;
    applySort();
    setHeaderImage(markedColumn, 1);
    // Marked only: the current selection stays the tree node's until a click.
    if (m_list.topLevelItemCount() > 0)
        m_list.setCurrentItem(m_list.topLevelItem(0));
}

// Reads the rows, then empties the list and adds an item for each row.
template <class Read, class AddRow>
void ConsoleList::listRows(const QString &errorText, Read &&read, AddRow &&addRow, int sortColumn, int markedColumn)
{
    try {
        DbResultSet rows = rowsOf(read());
        m_list.clear();
        for (; !rows.isEof(); rows.moveNext())
            addRow(rows);
        finishList(sortColumn, markedColumn);
    } catch (...) {
        // The items added so far stay, in the list's current order.
        applySort();
        Service::LogErrorDetails(errorText, false);
    }
}

void ConsoleList::ListUser()
{
    const RuntimeState &s = RuntimeState::instance();
    listRows(
        UsersError, [&] { return data().GetUserData(); },
        [&](const DbResultSet &row) {
            Service::CountMessagesByStatus(QStringLiteral("U"), qint32(row.toLongLong(QStringLiteral("ID"))));
            const QVariant limit = field(row, "CREDIT_LIMIT");
            addItem(QStringLiteral("US") + fieldText(row, "ID"),
                    {fieldText(row, "NAME"), fieldText(row, "FULLNAME"), ListFormatters::credits(limit, limit),
                     ListFormatters::credits(limit, field(row, "CREDITS_USED")), ListFormatters::count(s.SentCount),
                     ListFormatters::count(s.FailedCount), ListFormatters::yesNo(field(row, "ADMIN")),
                     ListFormatters::enabledState(field(row, "DISABLED"))});
        });
}

void ConsoleList::ListAccounts()
{
    const RuntimeState &s = RuntimeState::instance();
    listRows(
        AccountsError, [&] { return data().GetAccountData(); },
        [&](const DbResultSet &row) {
            Service::CountMessagesByStatus(QStringLiteral("A"), qint32(row.toLongLong(QStringLiteral("ID"))));
            addItem(QStringLiteral("AC") + fieldText(row, "ID"),
                    {fieldText(row, "NAME"), ListFormatters::accountType(field(row, "TYPE")),
                     ListFormatters::runState(field(row, "STATE")), ListFormatters::startup(field(row, "STARTMODE")),
                     ListFormatters::count(s.SentCount), ListFormatters::count(s.ReceivedCount),
                     ListFormatters::count(s.FailedCount), ListFormatters::times(field(row, "NO_OF_TRY")),
                     ListFormatters::seconds(field(row, "DATAPOLL_INTERVAL"))});
        });
}

void ConsoleList::ListService()
{
    listRows(
        ServicesError, [&] { return data().GetServiceData(); },
        [&](const DbResultSet &row) {
            addItem(QStringLiteral("SV") + fieldText(row, "ID"),
                    {fieldText(row, "NAME"), fieldText(row, "PROGID"), fieldText(row, "INSTALLPATH"),
                     ListFormatters::enabledState(field(row, "DISABLED"))},
                    fieldText(row, "TYPE"));
        });
}

void ConsoleList::ListRules()
{
    listRows(
        RulesError, [&] { return data().GetRuleData(); },
        [&](const DbResultSet &row) {
            addItem(QStringLiteral("RU") + fieldText(row, "ID"),
                    {fieldText(row, "NAME"), fieldText(row, "PRIORITY"), ListFormatters::yesNo(field(row, "ACTIVE")),
                     ListFormatters::prioritySortField(field(row, "PRIORITY"))});
        },
        3, 1); // the hidden sort field, the mark on "Priority"
}

void ConsoleList::ListMesssageProcessor()
{
    QString status;
    try {
        const std::shared_ptr<ComponentObject> processor = RunningComponents::instance().MessageProcessor();
        if (!processor)
            throw noObject();
        status = ListFormatters::processorStatus(RunningComponents::status(*processor));
    } catch (...) {
        Service::LogErrorDetails(ProcessorError, false);
        status = QStringLiteral("Error");
    }
    m_list.clear();
    addItem(QStringLiteral("MP"), {QStringLiteral("Incoming Message Processor"), status});
    finishList(0, 0);
}

void ConsoleList::ListJobs()
{
    listRows(
        JobsError, [&] { return data().GetJobs(); },
        [&](const DbResultSet &row) {
            addItem(QStringLiteral("JB") + fieldText(row, "ID"),
                    {fieldText(row, "NAME"), ListFormatters::runState(field(row, "STATE")),
                     fieldText(row, "ACCOUNTNAME"), ListFormatters::jobType(field(row, "TYPE"))});
        });
}

void ConsoleList::ListContactCategories()
{
    listRows(
        CategoriesError, [&] { return data().GetRemoteContactCategories(); },
        [&](const DbResultSet &row) {
            addItem(QStringLiteral("RC") + fieldText(row, "CATEGORY"),
                    {fieldText(row, "CATEGORY"), fieldText(row, "DESCRIPTION"), fieldText(row, "PREFIX")});
        });
}

void ConsoleList::addEvent(const DbResultSet &row)
{
    addItem(QStringLiteral("RE") + fieldText(row, "CODE"),
            {fieldText(row, "NAME"), ListFormatters::scheduleType(field(row, "SCHEDULE_TYPE")),
             fieldText(row, "SHORT_NAME"), fieldText(row, "MODULE_NAME"), fieldText(row, "DESCRIPTION")});
}

void ConsoleList::ListEvents()
{
    listRows(
        EventsError, [&] { return data().GetRemoteEvents(); }, [&](const DbResultSet &row) { addEvent(row); });
}

void ConsoleList::ListEventsModuleWise(qint32 moduleCode)
{
    // Every event is read; the module filter is applied here.
    listRows(
        ModuleEventsError, [&] { return data().GetRemoteEvents(); },
        [&](const DbResultSet &row) {
            const QVariant module = field(row, "MODULE_CODE");
            bool ok = false;
            if (!module.isNull() && module.toLongLong(&ok) == moduleCode && ok)
                addEvent(row);
        });
}

void ConsoleList::ListEventTasks(const QVariant &id)
{
    const auto read = [&] {
        const QString &type = RuntimeState::instance().CurrentNodeType;
        QVariant eventCode; // none for another node type: the read fails
        if (type == QLatin1String("RT")) {
            // The task's own event; a failure here leaves the list untouched.
            std::optional<DbResultSet> task = data().GetRemoteTasks(id);
            if (!task)
                throw noObject();
            if (task->isEof())
                throw noCurrentRecord();
            eventCode = field(*task, "KVS$EVENTS_CODE");
        } else if (type == QLatin1String("RE")) {
            eventCode = id;
        }
        return data().GetRemoteEventTasks(eventCode);
    };
    listRows(TasksError, read, [&](const DbResultSet &row) {
        addItem(QStringLiteral("RT") + fieldText(row, "CODE"),
                {fieldText(row, "NAME"), fieldText(row, "STATE"), fieldText(row, "DBJOB_NAME"),
                 fieldText(row, "LAST_EXECUTION_TIME")});
    });
}

// ---- Sorting ---------------------------------------------------------------------

void ConsoleList::clearHeaderImages()
{
    for (int i = 0; i < m_list.columnCount(); ++i)
        setHeaderImage(i, 0);
}

void ConsoleList::setHeaderImage(int column, int image)
{
    if (column < 0 || column >= m_list.columnCount())
        return;
    QTreeWidgetItem *header = m_list.headerItem();
    header->setData(column, HeaderImageRole, image);
    const QStyle *style = m_list.style();
    header->setIcon(column, image == 1   ? style->standardIcon(QStyle::SP_ArrowUp)
                            : image == 2 ? style->standardIcon(QStyle::SP_ArrowDown)
                                         : QIcon());
}

int ConsoleList::headerImage(int column) const
{
    return m_list.headerItem()->data(column, HeaderImageRole).toInt();
}

void ConsoleList::applySort()
{
    if (m_sortColumn < m_list.columnCount())
        m_list.sortItems(m_sortColumn, m_sortOrder);
}

void ConsoleList::lvwGeneral_ColumnClick(int column)
{
    trapped(SortError, [&] {
        clearHeaderImages();
        const QString tag = m_list.headerItem()->data(column, HeaderTagRole).toString();
        const SortToggle toggle = SortToggle::after(column, tag, m_sortOrder);
        if (toggle.column < 0 || toggle.column >= m_list.columnCount())
            throw ErrorException(380, QStringLiteral("Invalid property value"), QStringLiteral("ConsoleList"));
        m_sortColumn = toggle.column;
        m_sortOrder = toggle.order;
        applySort();
        setHeaderImage(column, toggle.headerImage);
    });
}

// ---- Items and events ----------------------------------------------------------

QString ConsoleList::itemKey(const QTreeWidgetItem &item)
{
    return item.data(0, KeyRole).toString();
}

QString ConsoleList::itemTag(const QTreeWidgetItem &item)
{
    return item.data(0, TagRole).toString();
}

QTreeWidgetItem *ConsoleList::itemByKey(const QString &key) const
{
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        if (itemKey(*m_list.topLevelItem(i)) == key)
            return m_list.topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem *ConsoleList::selectedItem() const
{
    const QList<QTreeWidgetItem *> selected = m_list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool &ConsoleList::mark()
{
    return m_hooks.itemClickedMark ? *m_hooks.itemClickedMark : m_ownMark;
}

void ConsoleList::clickItem(QTreeWidgetItem &item)
{
    const QString key = itemKey(item);
    ServerLookups::SplitNodeKey(key);
    m_hooks.setToolbarOptions(key);
    RuntimeState &s = RuntimeState::instance();
    s.CurrentNodeTag = itemTag(item);
    if (s.CurrentNodeType != QLatin1String("CN"))
        m_hooks.selectTreeNode(s.CurrentNodeType + s.CurrentNodeID);
    mark() = true;
}

void ConsoleList::lvwGeneral_ItemClick(QTreeWidgetItem *item)
{
    trapped(ItemClickError, [&] {
        if (!item)
            throw noObject();
        clickItem(*item);
    });
}

void ConsoleList::lvwGeneral_GotFocus()
{
    trapped(GotFocusError, [&] {
        if (QTreeWidgetItem *item = selectedItem())
            clickItem(*item);
    });
}

void ConsoleList::lvwGeneral_DblClick()
{
    trapped(DblClickError, [&] {
        QTreeWidgetItem *item = selectedItem();
        if (!item)
            return;
        ServerLookups::SplitNodeKey(itemKey(*item));
        const RuntimeState &s = RuntimeState::instance();
        m_hooks.editRecord(s.CurrentNodeType, s.CurrentNodeID);
    });
}

void ConsoleList::lvwGeneral_KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Delete)
        return;
    trapped(KeyDownError, [&] {
        QTreeWidgetItem *item = selectedItem();
        if (!item)
            throw noObject();
        ServerLookups::SplitNodeKey(itemKey(*item));
        const RuntimeState &s = RuntimeState::instance();
        m_hooks.deleteRecord(s.CurrentNodeType, s.CurrentNodeID);
    });
}

void ConsoleList::lvwGeneral_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint)
{
    trapped(MouseUpError, [&] {
        if (mark() && button == Qt::RightButton)
            m_hooks.showContextMenu();
        mark() = false;
    });
}

bool ConsoleList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_list) {
        if (event->type() == QEvent::FocusIn) {
            // A closing popup menu hands the focus back; that is no new visit.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                lvwGeneral_GotFocus();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            lvwGeneral_KeyDown(key->key(), key->modifiers());
        }
    } else if (watched == m_list.viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            lvwGeneral_MouseUp(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            lvwGeneral_DblClick();
            // Taken here: the editor may have reloaded the list, and the view
            // would press whatever item now lies under the pointer.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
