#pragma once

#include "common/ErrorRecord.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "server/compose/MessageRows.h"
#include "server/console/ConsoleGrid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class QProgressBar;
class QTableView;

// One message grid of the clean-up windows over its view and progress bar:
// counts on a connection of its own, lists in the background in chunks of 50
// with the bar following (held at its maximum by rows beyond the count), and
// tells when the listing is complete. The window keeps the grid's layout and
// sort rules.
class MessageGrid : public QObject
{
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr int ChunkRows = 50;

    MessageGrid(QTableView &view, QProgressBar &bar, QObject *parent = nullptr);

    RowSetModel &rows() { return m_rows; }
    MessageRows &shown() { return m_shown; }

    // Keys, captions, widths, alignment and hidden columns of the layout.
    void layOut(const QList<RowSetModel::Column> &columns);
    // Stops the listing and empties the grid, layout included.
    void reset();
    // Empties the cells; the layout stays.
    void clearRows();
    // Widens the shown columns to their captions and texts; the layout's
    // widths stay the least.
    void fitToContent();

    // The first field of the first row of `sql`; ErrorException on a failure.
    static qint64 count(const QString &sql, const QVariantList &values);
    // The bar from 0 to `maximum`, shown.
    void showBar(qint64 maximum);
    // Starts the listing; the bar follows it up to `maximum`.
    void list(const QString &sql, const QVariantList &values, qint64 maximum);
    bool isListing() const { return m_listing.isRunning(); }

    using SortState = ConsoleGrid::SortState;

    // The header's sort mark on the column keyed `key` (1 ascending, 2 descending).
    void showSortMark(const QString &key, qint16 order);
    void sortBy(const QString &key, qint16 order);
    // Sorts by "ID" ascending with its mark: the state after a listing.
    SortState sortById();
    // A header click asks for ascending order; asking again for the stored
    // column's stored order reverses it. Sorts, marks, gives the new state.
    SortState headerClicked(const SortState &stored, int column);

    // For tests: waits for the running listing and delivers what it sent.
    void waitForListing() { m_listing.runSynchronously(); }

signals:
    void completed();
    void failed(const ErrorRecord &error);

private:
    QTableView &m_view;
    QProgressBar &m_bar;
    RowSetModel m_rows;
    MessageRows m_shown;
    GridListing m_listing;
};
