#pragma once

#include "common/ErrorRecord.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "server/console/DataConnection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class DbCommand;
class QProgressBar;
class QStatusBar;
class QTableView;

// The console's address-book and template grid over the window's
// vsfGeneral, pgrLoad and StatusBar1. A filler counts the rows with the
// prepared count commands, lays the grid out, adds the load pane to the
// status bar (with the progress bar when rows are expected) and lists in the
// background; rows show as they come, and the end of the listing removes the
// pane and sorts by name. Only the listing the grid shows runs: a new filler
// or reset() stops the one before.
//
// The grid's own events are handled here: header clicks sort (a second click
// on the sorted column reverses it), a row click sets the window's
// item-clicked mark, a right button release with the mark set opens the
// context menu, focus on an unselected current row acts as a click.
class ConsoleGrid : public QObject
{
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> showContextMenu; // the context menu at the pointer
        std::function<void()> clearStatusText; // empties status pane 2; may be unset
        bool *itemClickedMark = nullptr;       // the window's, shared with the item list
    };

    // Sort state: the sorted column's key and order (1 ascending, 2 descending).
    struct SortState {
        QString key;
        qint16 order = 0;
        bool operator==(const SortState &) const = default;
    };

    // What a listing of `count` expected rows shows in the status bar.
    struct PanePlan {
        bool pane = false; // the load pane
        bool bar = false;  // the progress bar inside it
        qint64 maximum = 0;
        bool operator==(const PanePlan &) const = default;
    };

    enum class Listing { None, Contacts, Templates };

    static constexpr int TwipsPerPixel = 15;
    static constexpr int LoadPaneTwips = 3000;

    static PanePlan panePlan(qint64 count);
    // The state after a header click asking for `requestedOrder` on `key`:
    // asking again for the stored order of the sorted column reverses it.
    static SortState BeforeSort(const SortState &stored, const QString &key, qint16 requestedOrder);
    // The columns of the two listings, by position.
    static QList<RowSetModel::Column> addressBookLayout();
    static QList<RowSetModel::Column> templateLayout();

    ConsoleGrid(QTableView &vsfGeneral, QProgressBar &pgrLoad, QStatusBar &StatusBar1, Hooks hooks,
                QObject *parent = nullptr);
    ~ConsoleGrid() override;

    // A folder ("F"; id 0 the address book's top level) or a group ("G").
    void ListContacts(const QVariant &id, const QString &kind);
    // The templates of a folder; an empty id becomes "0" in the caller's variable.
    void List_Templates(QString &folderId);

    // The count commands on a connection of the grid's own, made once when
    // the window loads; ErrorException when they cannot be made. A lost
    // connection is opened again by the next listing (DataConnection).
    void PrepareCountCommands();
    void PrepareTemplateCountCommand();

    // Stops the listing, empties the grid and removes the load pane.
    void reset();

    const RowSetModel &model() const { return m_model; }
    SortState sortState() const { return m_sort; }
    Listing listing() const { return m_listingKind; }
    bool isListing() const { return m_listing.isRunning(); }
    bool hasLoadPane() const { return m_paneShown; }

    // For tests: waits for the running listing and delivers its rows and end.
    void waitForListing() { m_listing.runSynchronously(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind();
    qint64 count(const QString &statement, qint32 id);
    void prepare(const QString &statement);
    void begin(Listing kind, const QString &sql, const QVariantList &values, qint64 expected);
    void stopListing();
    void showLoadPane(bool shown);

    // The grid's events.
    void AfterDataRefresh();
    void headerClicked(int column);
    void AfterSort();
    void gotFocus();
    void mouseUp(Qt::MouseButton button, const QPoint &at);
    void rowsArrived(const DbResultSet &rows);
    void fetchComplete();
    void fetchFailed(const ErrorRecord &error);

    void makeFirstRowCurrent();
    void showSortMark();
    QString fillerErrorText() const;

    QTableView &vsfGeneral;
    QProgressBar &pgrLoad;
    QStatusBar &StatusBar1;
    Hooks m_hooks;

    RowSetModel m_model;
    GridListing m_listing;
    Listing m_listingKind = Listing::None;
    SortState m_sort;

    DataConnection m_counts;
    QHash<QString, std::shared_ptr<DbCommand>> m_countCommands; // by statement text

    QPointer<QWidget> m_loadPane;
    bool m_paneAdded = false;
    bool m_paneShown = false;
    bool m_barEmbedded = false;
};
