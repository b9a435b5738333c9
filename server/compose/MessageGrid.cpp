#include "server/compose/MessageGrid.h"

#include "platform/db/DbConnection.h"
#include "server/runtime/RuntimeState.h"
#include "widgets/ColumnFit.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>

#include <limits>

namespace {

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

MessageGrid::MessageGrid(QTableView &view, QProgressBar &bar, QObject *parent)
    : QObject(parent), m_view(view), m_bar(bar), m_shown(m_rows)
{
    m_view.setModel(&m_shown);
    m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view.setSelectionMode(QAbstractItemView::SingleSelection);
    m_view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view.setSortingEnabled(false); // the windows sort by their own rules
    m_view.setWordWrap(false);
    m_view.verticalHeader()->hide();
    m_view.verticalHeader()->setDefaultSectionSize(m_view.fontMetrics().height() + 6);
    QHeaderView *header = m_view.horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_bar.hide();

    connect(&m_listing, &GridListing::rowsArrived, this, [this](const DbResultSet &rows) { m_rows.appendRows(rows); });
    connect(&m_listing, &GridListing::progress, this, [this](qint64 fetched) { m_bar.setValue(clampToInt(fetched)); });
    connect(&m_listing, &GridListing::finished, this, &MessageGrid::completed);
    connect(&m_listing, &GridListing::failed, this, &MessageGrid::failed);
}

void MessageGrid::layOut(const QList<RowSetModel::Column> &columns)
{
    QHeaderView *header = m_view.horizontalHeader();
    if (m_rows.columns() != columns) {
        m_rows.setColumns(columns);
        for (int i = 0; i < columns.size(); ++i)
            header->moveSection(header->visualIndex(i), i);
    }
    for (int i = 0; i < columns.size(); ++i) {
        m_view.setColumnHidden(i, columns.at(i).hidden);
        m_view.setColumnWidth(i, columns.at(i).widthTwips > 0 ? columns.at(i).widthTwips / TwipsPerPixel
                                                              : header->defaultSectionSize());
    }
    m_view.viewport()->update();
}

void MessageGrid::reset()
{
    m_listing.cancel();
    m_shown.clear();
    m_rows.clear();
    m_rows.setColumns({});
    m_view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void MessageGrid::clearRows()
{
    m_listing.cancel();
    m_shown.clear();
    m_rows.clear();
}

void MessageGrid::fitToContent()
{
    ColumnFit::widen(m_view, *m_view.horizontalHeader());
}

qint64 MessageGrid::count(const QString &sql, const QVariantList &values)
{
    const QString source = QStringLiteral("MessageGrid");
    DbConnection connection;
    if (!connection.open(RuntimeState::instance().ServerDBString))
        throw ErrorException(-2147467259, connection.lastError(), source);
    const auto rows = connection.query(sql, values);
    if (!rows)
        throw ErrorException(-2147217900, connection.lastError(), source);
    return rows->isEmpty() ? 0 : rows->value(0).toLongLong();
}

void MessageGrid::showBar(qint64 maximum)
{
    m_bar.setRange(0, clampToInt(maximum));
    m_bar.setValue(0);
    m_bar.show();
}

void MessageGrid::list(const QString &sql, const QVariantList &values, qint64 maximum)
{
    m_listing.setMaximum(maximum);
    m_listing.start(RuntimeState::instance().ServerDBString, sql, values, ChunkRows);
}

void MessageGrid::showSortMark(const QString &key, qint16 order)
{
    m_view.horizontalHeader()->setSortIndicator(m_rows.columnOf(key), order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MessageGrid::sortBy(const QString &key, qint16 order)
{
    const int column = m_rows.columnOf(key);
    if (column >= 0 && (order == 1 || order == 2))
        m_shown.sort(column, order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

MessageGrid::SortState MessageGrid::sortById()
{
    const SortState state{QStringLiteral("ID"), 1};
    sortBy(state.key, state.order);
    showSortMark(state.key, state.order);
    return state;
}

MessageGrid::SortState MessageGrid::headerClicked(const SortState &stored, int column)
{
    const SortState state = ConsoleGrid::BeforeSort(stored, m_rows.key(column), 1);
    sortBy(state.key, state.order);
    showSortMark(state.key, state.order);
    return state;
}
