#include "server/console/ConsoleGrid.h"

#include "listing/ContactGridSql.h"
#include "platform/db/DbCommand.h"
#include "server/console/clsData.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

#include <limits>

namespace {

constexpr auto NameKey = "NAME";
constexpr qint16 Ascending = 1;
constexpr qint16 Descending = 2;

QString templatesCountStatement()
{
    return QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_TEMPLATES WHERE FOLDER_ID = ?");
}

QString templatesListing()
{
    return QStringLiteral("SELECT ID, NAME, MSG_TEXT, FOLDER_ID, USER_ID, CUSTOMER_ID FROM SMS_TEMPLATES WHERE FOLDER_ID = ?");
}

int pixels(int twips)
{
    return twips / ConsoleGrid::TwipsPerPixel;
}

// Drawing suspended for the life of the object.
class UpdatesSuspended
{
public:
    explicit UpdatesSuspended(QWidget &widget) : m_widget(widget), m_was(widget.updatesEnabled())
    {
        m_widget.setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { m_widget.setUpdatesEnabled(m_was); }

private:
    QWidget &m_widget;
    bool m_was;
};

// Takes a widget out of the status bar's panes. Qt 6.4's removeWidget hides
// the pane after the removed one instead of the removed one, so every other
// pane gets its state back.
void takeFromStatusBar(QStatusBar &bar, QWidget &widget)
{
    QList<QPair<QPointer<QWidget>, bool>> others;
    for (QWidget *child : bar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != &widget)
            others.append({child, child->isHidden()});
    }
    bar.removeWidget(&widget);
    widget.hide();
    for (const auto &[child, hidden] : others) {
        if (child && child->isHidden() != hidden)
            child->setHidden(hidden);
    }
}

} // namespace

ConsoleGrid::PanePlan ConsoleGrid::panePlan(qint64 count)
{
    return PanePlan{.pane = true, .bar = count > 0, .maximum = std::max<qint64>(count, 0)};
}

ConsoleGrid::SortState ConsoleGrid::BeforeSort(const SortState &stored, const QString &key, qint16 requestedOrder)
{
    qint16 order = requestedOrder;
    if (key == stored.key && requestedOrder == stored.order) {
        if (order == Ascending)
            order = Descending;
        else if (order == Descending)
            order = Ascending;
    }
    return SortState{key, order};
}

QList<RowSetModel::Column> ConsoleGrid::addressBookLayout()
{
    const Qt::Alignment none;
    const Qt::Alignment leftCentre = Qt::AlignLeft | Qt::AlignVCenter;
    // key, listing field (id, name, number, contact type), caption, hidden, width, alignment
    return {
        {QStringLiteral("FIXED"), -1, QString(), true, 0, none},
        {QStringLiteral("CONTACTTYPE"), 3, QString(), true, 300, Qt::AlignCenter},
        {QStringLiteral("ID"), 0, QString(), true, 0, none},
        {QStringLiteral("NAME"), 1, QStringLiteral("Name"), false, 7000, leftCentre},
        {QStringLiteral("MOBILENO"), 2, QStringLiteral("Mobile No"), false, 4000, leftCentre},
        {QString(), -1, QString(), false, 0, none},
    };
}

QList<RowSetModel::Column> ConsoleGrid::templateLayout()
{
    const Qt::Alignment none;
    const Qt::Alignment leftCentre = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("FIXED"), -1, QString(), true, 0, none},
        {QStringLiteral("DUMMY"), -1, QString(), false, 250, none},
        {QStringLiteral("ID"), 0, QString(), true, 0, none},
        {QStringLiteral("NAME"), 1, QStringLiteral("Name"), false, 3000, leftCentre},
        {QStringLiteral("MSG_TEXT"), 2, QStringLiteral("Text"), false, 7000, leftCentre},
        {QStringLiteral("FOLDER_ID"), 3, QString(), true, 0, none},
        {QStringLiteral("USER_ID"), 4, QString(), true, 0, none},
        {QStringLiteral("CUSTOMER_ID"), 5, QString(), true, 0, none},
    };
}

ConsoleGrid::ConsoleGrid(QTableView &vsfGeneral, QProgressBar &pgrLoad, QStatusBar &StatusBar1, Hooks hooks,
                         QObject *parent)
    : QObject(parent), vsfGeneral(vsfGeneral), pgrLoad(pgrLoad), StatusBar1(StatusBar1), m_hooks(std::move(hooks)),
      m_counts([](const QString &line) { Service::LogLine(line); })
{
    bind();
    vsfGeneral.setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfGeneral.setSelectionMode(QAbstractItemView::ExtendedSelection);
    vsfGeneral.setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsfGeneral.setSortingEnabled(false); // the header click sorts, by the grid's own rule
    vsfGeneral.verticalHeader()->hide();
    vsfGeneral.verticalHeader()->setDefaultSectionSize(vsfGeneral.fontMetrics().height() + 8);
    QHeaderView *header = vsfGeneral.horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(pixels(250)); // the templates' narrow first column
    connect(header, &QHeaderView::sectionClicked, this, &ConsoleGrid::headerClicked);
    connect(&vsfGeneral, &QTableView::clicked, this, [this] {
        if (m_hooks.itemClickedMark)
            *m_hooks.itemClickedMark = true;
    });
    vsfGeneral.installEventFilter(this);
    vsfGeneral.viewport()->installEventFilter(this);

    m_loadPane = new QWidget(&StatusBar1);
    m_loadPane->setObjectName(QStringLiteral("loadPane"));
    m_loadPane->setFixedWidth(pixels(LoadPaneTwips));
    auto *layout = new QHBoxLayout(m_loadPane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_loadPane->hide();
    pgrLoad.hide();

    connect(&m_listing, &GridListing::rowsArrived, this, &ConsoleGrid::rowsArrived);
    connect(&m_listing, &GridListing::progress, this, [this](qint64 fetched) {
        this->pgrLoad.setValue(int(std::min<qint64>(fetched, std::numeric_limits<int>::max())));
    });
    connect(&m_listing, &GridListing::finished, this, &ConsoleGrid::fetchComplete);
    connect(&m_listing, &GridListing::failed, this, &ConsoleGrid::fetchFailed);
}

ConsoleGrid::~ConsoleGrid() = default;

void ConsoleGrid::prepare(const QString &statement)
{
    if (m_countCommands.contains(statement))
        return;
    if (!m_counts.isInUse() && !m_counts.open(RuntimeState::instance().ServerDBString))
        throw ErrorException(-2147467259, m_counts.lastError(), QStringLiteral("ConsoleGrid"));
    if (!m_counts.ensureOpen())
        throw ErrorException(-2147467259, m_counts.lastError(), QStringLiteral("ConsoleGrid"));
    auto command = std::make_shared<DbCommand>(m_counts.connection(), statement);
    if (!command->isPrepared())
        throw ErrorException(-2147217900, command->lastError(), QStringLiteral("ConsoleGrid"));
    m_countCommands.insert(statement, std::move(command));
}

void ConsoleGrid::PrepareCountCommands()
{
    for (const QString &statement :
         {ContactGridSql::contactsCountStatement(), ContactGridSql::mappedContactsCountStatement(),
          ContactGridSql::groupsCountStatement(), ContactGridSql::groupMembersCountStatement()})
        prepare(statement);
}

void ConsoleGrid::PrepareTemplateCountCommand()
{
    prepare(templatesCountStatement());
}

qint64 ConsoleGrid::count(const QString &statement, qint32 id)
{
    const std::shared_ptr<DbCommand> command = m_countCommands.value(statement);
    if (!command)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("ConsoleGrid"));
    const DbResultSet rows = m_counts.read(
        [&command, id](QString &error) {
            std::optional<DbResultSet> read = command->executeQuery({id});
            if (!read)
                error = command->lastError();
            return read;
        },
        QStringLiteral("ConsoleGrid"));
    return rows.isEmpty() ? 0 : rows.toLongLong(QStringLiteral("TOTALRECORDS"));
}

void ConsoleGrid::ListContacts(const QVariant &id, const QString &kind)
{
    try {
        stopListing();
        const qint32 folderId = clsData::recordId(id);
        ContactGridSql::Kind listingKind = ContactGridSql::Kind::Group;
        if (kind != QLatin1String("G")) {
            listingKind = ContactGridSql::Kind::SharedFolder;
            if (folderId != 0) {
                const DbResultSet folder = m_counts.read(
                    [this, folderId](QString &error) {
                        std::optional<DbResultSet> read =
                            m_counts.connection().query(ContactGridSql::folderStatement(), {folderId});
                        if (!read)
                            error = m_counts.connection().lastError();
                        return read;
                    },
                    QStringLiteral("ConsoleGrid"));
                listingKind = ContactGridSql::folderKind(!folder.isEmpty(), folder.text(QStringLiteral("TYPE")));
            }
        }
        const ContactGridSql sql(listingKind, RuntimeState::instance().ServerDBType);
        qint64 expected = 0;
        for (const QString &statement : sql.countStatements())
            expected += count(statement, folderId);
        if (sql.listing().isEmpty())
            throw ErrorException(3001, QStringLiteral("The statement is empty for this database type."),
                                 QStringLiteral("ConsoleGrid"));
        begin(Listing::Contacts, sql.listing(), sql.listingValues(folderId), expected);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while listing contacts. Sub: ListContacts"));
    }
}

void ConsoleGrid::List_Templates(QString &folderId)
{
    try {
        if (folderId.isEmpty())
            folderId = QStringLiteral("0");
        const qint32 id = clsData::recordId(folderId);
        const qint64 expected = count(templatesCountStatement(), id);
        stopListing();
        begin(Listing::Templates, templatesListing(), {id}, expected);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while listing Templates. Sub:List_Templates()"));
    }
}

void ConsoleGrid::bind()
{
    if (vsfGeneral.model() == &m_model)
        return;
    QItemSelectionModel *replaced = vsfGeneral.selectionModel();
    vsfGeneral.setModel(&m_model);
    delete replaced;
}

void ConsoleGrid::begin(Listing kind, const QString &sql, const QVariantList &values, qint64 expected)
{
    m_listingKind = kind;
    bind();
    AfterDataRefresh();
    const PanePlan plan = panePlan(expected);
    showLoadPane(plan.pane);
    if (plan.bar) {
        if (!m_barEmbedded) {
            // out of the status bar's own panes, into the load pane for good
            takeFromStatusBar(StatusBar1, pgrLoad);
            m_loadPane->layout()->addWidget(&pgrLoad);
            m_barEmbedded = true;
        }
        pgrLoad.setRange(0, int(std::min<qint64>(plan.maximum, std::numeric_limits<int>::max())));
        pgrLoad.setValue(0);
        pgrLoad.show();
    }
    m_listing.setMaximum(plan.maximum);
    m_listing.start(RuntimeState::instance().ServerDBString, sql, values);
}

void ConsoleGrid::reset()
{
    stopListing();
}

void ConsoleGrid::stopListing()
{
    m_listing.cancel();
    m_listingKind = Listing::None;
    m_model.clear();
    m_model.setColumns({});
    vsfGeneral.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    pgrLoad.hide();
    showLoadPane(false);
}

void ConsoleGrid::showLoadPane(bool shown)
{
    if (!m_loadPane || shown == m_paneShown)
        return;
    // added after the window's own panes on first use, then only shown and
    // hidden: a hidden pane takes no room
    if (shown && !m_paneAdded) {
        StatusBar1.addWidget(m_loadPane);
        m_paneAdded = true;
    }
    m_loadPane->setVisible(shown);
    m_paneShown = shown;
}

void ConsoleGrid::AfterDataRefresh()
{
    try {
        const QList<RowSetModel::Column> layout =
            m_listingKind == Listing::Templates ? templateLayout() : addressBookLayout();
        QHeaderView *header = vsfGeneral.horizontalHeader();
        if (m_model.columns() != layout) {
            m_model.setColumns(layout);
            // a new layout starts from its own column order
            for (int i = 0; i < layout.size(); ++i)
                header->moveSection(header->visualIndex(i), i);
        }
        for (int i = 0; i < layout.size(); ++i) {
            vsfGeneral.setColumnHidden(i, layout.at(i).hidden);
            if (layout.at(i).widthTwips > 0)
                vsfGeneral.setColumnWidth(i, pixels(layout.at(i).widthTwips));
        }
        if (m_listingKind == Listing::Templates) {
            header->setFixedHeight(pixels(300));
        } else {
            header->setMinimumHeight(0);
            header->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error after refreshing VSF data. Sub : vsfGeneral_AfterDataRefresh"));
    }
}

void ConsoleGrid::rowsArrived(const DbResultSet &rows)
{
    try {
        const bool first = m_model.rowCount() == 0;
        m_model.appendRows(rows);
        if (first)
            makeFirstRowCurrent();
    } catch (...) {
        Service::LogErrorDetails(fillerErrorText());
    }
}

void ConsoleGrid::fetchComplete()
{
    try {
        {
            UpdatesSuspended suspended(vsfGeneral);
            if (m_hooks.clearStatusText)
                m_hooks.clearStatusText();
            pgrLoad.hide();
            showLoadPane(false);
            AfterDataRefresh();
            // the rows come in the listing's order; the mark below must be true
            m_sort = SortState{QString::fromLatin1(NameKey), Ascending};
            m_model.sort(m_model.columnOf(m_sort.key), Qt::AscendingOrder);
            showSortMark();
            makeFirstRowCurrent();
        }
    } catch (...) {
        Service::LogErrorDetails(fillerErrorText());
    }
}

void ConsoleGrid::fetchFailed(const ErrorRecord &error)
{
    try {
        // as a listing that never opened: an empty grid, no pane, no bar
        const QString text = fillerErrorText();
        stopListing();
        Service::LogErrorDetails(text, false, error);
    } catch (...) {
        Service::LogErrorDetails(fillerErrorText());
    }
}

QString ConsoleGrid::fillerErrorText() const
{
    return m_listingKind == Listing::Templates
               ? QStringLiteral("Error occurred while listing Templates. Sub:List_Templates()")
               : QStringLiteral("Error occured while listing contacts. Sub: ListContacts");
}

void ConsoleGrid::headerClicked(int column)
{
    try {
        // a click asks for ascending order; asking again reverses it
        m_sort = BeforeSort(m_sort, m_model.key(column), Ascending);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error before sorting VSF data. Sub : vsfGeneral_BeforeSort"));
        return;
    }
    AfterDataRefresh();
    m_model.sort(column, m_sort.order == Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    AfterSort();
}

void ConsoleGrid::AfterSort()
{
    try {
        showSortMark();
        makeFirstRowCurrent();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error after sorting VSF data. Sub : vsfGeneral_AfterSort"));
    }
}

void ConsoleGrid::showSortMark()
{
    vsfGeneral.horizontalHeader()->setSortIndicator(m_model.columnOf(m_sort.key),
                                                    m_sort.order == Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ConsoleGrid::makeFirstRowCurrent()
{
    if (m_model.rowCount() == 0 || !vsfGeneral.selectionModel())
        return;
    int column = 0;
    while (column < m_model.columnCount() && vsfGeneral.isColumnHidden(column))
        ++column;
    vsfGeneral.selectionModel()->setCurrentIndex(m_model.index(0, std::min(column, m_model.columnCount() - 1)),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ConsoleGrid::gotFocus()
{
    try {
        const QModelIndex current = vsfGeneral.currentIndex();
        // without rows there is no current row to act on
        const bool unselected = current.isValid() && !vsfGeneral.selectionModel()->isRowSelected(current.row(), QModelIndex());
        if (unselected && m_hooks.itemClickedMark)
            *m_hooks.itemClickedMark = true;
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error when VSF got focus. Sub : vsfGeneral_GotFocus"));
    }
}

void ConsoleGrid::mouseUp(Qt::MouseButton button, const QPoint &at)
{
    try {
        const bool right = button == Qt::RightButton;
        if (right && vsfGeneral.selectionModel()->selectedRows().size() == 1) {
            const int row = vsfGeneral.rowAt(at.y());
            if (row >= 0)
                vsfGeneral.selectionModel()->setCurrentIndex(m_model.index(row, vsfGeneral.columnAt(at.x()) < 0
                                                                                    ? 0
                                                                                    : vsfGeneral.columnAt(at.x())),
                                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        if (right && m_hooks.itemClickedMark && *m_hooks.itemClickedMark && m_hooks.showContextMenu)
            m_hooks.showContextMenu();
        if (m_hooks.itemClickedMark)
            *m_hooks.itemClickedMark = false;
    } catch (...) {
        // the mark stays as it was
        Service::LogErrorDetails(QString());
    }
}

bool ConsoleGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &vsfGeneral && event->type() == QEvent::FocusIn) {
        gotFocus();
    } else if (watched == vsfGeneral.viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // the right button keeps a selection of several rows (see mouseUp)
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            mouseUp(mouse->button(), mouse->position().toPoint());
            if (mouse->button() == Qt::RightButton)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
