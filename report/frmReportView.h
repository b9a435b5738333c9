#pragma once

#include "report/FailedMessageStore.h"
#include "report/ReportProgram.h"
#include "report/ReportQuery.h"
#include "report/ReportSortRules.h"
#include "report/StatusSummary.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class GridListing;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class RowSetModel;

// "Message List": counts the report's rows, lists them in the background into
// a sortable grid with movable columns, sums them up per state, and offers
// refresh, column widths, the CSV export, the reset of failed messages and
// the details of a row.
class frmReportView : public QDialog
{
    Q_OBJECT

public:
    frmReportView(ReportProgram &program, const ReportQueries &queries, QWidget *parent = nullptr);
    ~frmReportView() override;

    // The export's file choice; a save dialog unless a test answers it.
    std::function<QString()> chooseExportFile;

    RowSetModel &model() const { return *m_model; }
    const StatusCounters &counters() const { return m_counters; }
    const ReportSort &sort() const { return m_sort; }

    QTableView *vsfReport = nullptr;
    QLineEdit *txtSummary = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdResetFailedMsgs = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QLabel *lblDataFetch = nullptr;
    QProgressBar *pgrDataFetch = nullptr;
    QPushButton *cmdClose = nullptr;
    QTimer *tmrFetchData = nullptr;

public slots:
    void reject() override; // Close, Esc and the close box

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void InitAdoCommands();
    void applyLayout();
    void tmrFetchData_Timer();
    void fetchComplete();
    void listingFailed(const ErrorRecord &error);
    void sortByCaption(int column, Qt::SortOrder proposed);
    void showSortIndicator();
    static Qt::SortOrder rowOrder(Qt::SortOrder indicator);
    Qt::SortOrder captionProposal(int column) const;
    void cmdReset_Click();
    void cmdRefresh_Click();
    void cmdExport_Click();
    void cmdResetFailedMsgs_Click();
    void ShowMessageDetails(int row);
    QString defaultExportFile();
    // Export and reset: Close waits for them to end; while one runs, the
    // grid is held (no sort, refresh, other run).
    template <typename F> void busy(F operation);
    void holdGrid();
    void releaseGrid();
    // Sets a button's state, or the state a held button gets back.
    void enable(QPushButton *button, bool on);
    // The model columns the export writes, in their shown order.
    QList<int> shownColumns() const;

    ReportProgram &m_program;
    ReportQueries m_queries;
    RowSetModel *m_model = nullptr;     // child
    GridListing *m_listing = nullptr;   // child; the running or last listing
    bool m_rowsArrived = false;
    bool m_layingOut = false;
    StatusCounters m_counters;
    ReportSort m_sort;
    bool StopRequested = false;
    int m_busy = 0; // exports and resets running, one inside another's yield
    bool m_closeAfterBusy = false;
    QHash<QPushButton *, bool> m_held; // buttons held by a run, with their states after it
    bool m_fetchHeld = false;          // a fetch was due when the run began
    FailedMessageStore m_resetStore; // adoCmdResetFailed
};
