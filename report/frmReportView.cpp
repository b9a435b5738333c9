#include "report/frmReportView.h"

#include "report/MessageDetails.h"
#include "report/ReportGuard.h"
#include "report/ReportCsv.h"
#include "report/ReportLayout.h"
#include "report/ResetRunner.h"
#include "report/frmMessageDetails.h"

#include "common/ProgramFolder.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "widgets/ColumnFit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int FetchDelayMs = 50;
constexpr int BackgroundFetchSize = 50;
constexpr qint32 DatabaseError = -2147467259;

const auto FetchError = QStringLiteral("Error occurred while fetching data. Sub:tmrFetchData_Timer()");
const auto TipText = QStringLiteral(
    "You can resize or hide a column by resizing the column headers. To re-arrange the order of display, click on "
    "the column header and then without leaving the mouse button drag it to the desired position. All other "
    "columns will automatically get adjusted. When exported to a CSV file, only displayed columns are exported, "
    "in the order they appear in the list.");

int pixels(int twips)
{
    return twips / ReportLayout::TwipsPerPixel;
}

// A plain read on a connection of its own, as every query of the window.
DbResultSet plainRead(const QString &connectionString, const ReportQuery &query)
{
    DbConnection connection;
    if (!connection.open(connectionString))
        throw ErrorException(DatabaseError, connection.lastError(), QStringLiteral("QOVAMessageReport"));
    std::optional<DbResultSet> rows = connection.query(query.sql, query.values);
    if (!rows)
        throw ErrorException(DatabaseError, connection.lastError(), QStringLiteral("QOVAMessageReport"));
    return *rows;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

template <typename F> void frmReportView::busy(F operation)
{
    if (m_busy++ == 0)
        holdGrid();
    operation();
    if (--m_busy == 0)
        releaseGrid();
    if (m_busy == 0 && m_closeAfterBusy)
        done(QDialog::Rejected);
}

void frmReportView::holdGrid()
{
    // An export or reset walks the rows as they stood at its start: nothing
    // may sort, refetch or rewrite them under it.
    m_held.clear();
    for (QPushButton *b : {cmdExport, cmdResetFailedMsgs, cmdRefresh}) {
        m_held.insert(b, b->isEnabled());
        b->setEnabled(false);
    }
    vsfReport->horizontalHeader()->setSectionsClickable(false);
    m_fetchHeld = tmrFetchData->isActive();
    tmrFetchData->stop();
}

void frmReportView::releaseGrid()
{
    vsfReport->horizontalHeader()->setSectionsClickable(true);
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        it.key()->setEnabled(it.value());
    m_held.clear();
    if (m_fetchHeld && !m_closeAfterBusy)
        tmrFetchData->start();
    m_fetchHeld = false;
}

void frmReportView::enable(QPushButton *b, bool on)
{
    // while a run holds the button, the state it gets back at the end
    if (m_held.contains(b))
        m_held[b] = on;
    else
        b->setEnabled(on);
}

frmReportView::frmReportView(ReportProgram &program, const ReportQueries &queries, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_program(program), m_queries(queries), m_model(new RowSetModel(this)),
      m_resetStore([&program](const QString &line) { program.gUtility.WriteLog(program.gLogFile, line, true); })
{
    setObjectName(QStringLiteral("frmReportView"));
    setWindowTitle(QStringLiteral("Message List"));
    setFixedSize(13650 / ReportLayout::TwipsPerPixel, 8820 / ReportLayout::TwipsPerPixel);
    buildControls();
    chooseExportFile = [this] { return defaultExportFile(); };

    InitAdoCommands();
    guardedCall(m_program, FetchError, [this] { applyLayout(); });
    tmrFetchData = new QTimer(this);
    tmrFetchData->setSingleShot(true);
    tmrFetchData->setInterval(FetchDelayMs);
    connect(tmrFetchData, &QTimer::timeout, this,
        [this] { guardedCall(m_program, FetchError, [this] { tmrFetchData_Timer(); }); });
    tmrFetchData->start();
}

frmReportView::~frmReportView() = default;

void frmReportView::buildControls()
{
    auto *tip = new QFrame(this);
    tip->setObjectName(QStringLiteral("fraTip"));
    tip->setStyleSheet(QStringLiteral("#fraTip { border: 1px solid palette(mid); border-radius: 8px; }"));
    auto *tipLayout = new QHBoxLayout(tip);
    auto *tipTitle = new QLabel(QStringLiteral("Tip"), tip);
    tipTitle->setObjectName(QStringLiteral("lblTip"));
    tipTitle->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-style: italic;"));
    tipTitle->setAlignment(Qt::AlignTop);
    auto *tipText = new QLabel(TipText, tip);
    tipText->setObjectName(QStringLiteral("lblTipText"));
    tipText->setWordWrap(true);
    tipLayout->addWidget(tipTitle);
    tipLayout->addWidget(tipText, 1);

    vsfReport = new QTableView(this);
    vsfReport->setObjectName(QStringLiteral("vsfReport"));
    vsfReport->setModel(m_model);
    vsfReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfReport->setSelectionMode(QAbstractItemView::SingleSelection);
    vsfReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsfReport->setSortingEnabled(false); // the caption click goes through the window's own rule
    vsfReport->verticalHeader()->hide();
    vsfReport->verticalHeader()->setDefaultSectionSize(vsfReport->fontMetrics().height() + 6);
    vsfReport->setWordWrap(false);
    QHeaderView *header = vsfReport->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder) {
        if (m_layingOut)
            return;
        guardedCall(m_program, QStringLiteral("Error occurred while sorting data. Sub:vsfReport_AfterSort()"),
                    [this, column] { sortByCaption(column, captionProposal(column)); });
    });
    connect(vsfReport, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        guardedCall(m_program, QStringLiteral("Error occurred while showing message details. Sub:ShowMessageDetails()"),
                    [this, index] { ShowMessageDetails(index.row()); });
    });
    vsfReport->installEventFilter(this);

    auto *summaryLabel = new QLabel(QStringLiteral("Summary"), this);
    txtSummary = new QLineEdit(this);
    txtSummary->setObjectName(QStringLiteral("txtSummary"));
    txtSummary->setReadOnly(true);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    txtSummary->setFont(bold);
    QPalette summaryPalette = txtSummary->palette();
    summaryPalette.setColor(QPalette::Base, summaryPalette.color(QPalette::ToolTipBase));
    summaryPalette.setColor(QPalette::Text, summaryPalette.color(QPalette::ToolTipText));
    txtSummary->setPalette(summaryPalette);

    cmdExport = button(QStringLiteral("&Export to CSV format file..."), "cmdExport", this);
    cmdReset = button(QStringLiteral("&Reset Column Widths"), "cmdReset", this);
    cmdResetFailedMsgs = button(QStringLiteral("Reset &Failed Messages"), "cmdResetFailedMsgs", this);
    cmdRefresh = button(QStringLiteral("Refresh &Data"), "cmdRefresh", this);
    cmdClose = button(QStringLiteral("&Close"), "cmdClose", this);
    for (QPushButton *b : {cmdExport, cmdReset, cmdResetFailedMsgs, cmdRefresh})
        b->setEnabled(false);
    connect(cmdExport, &QPushButton::clicked, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while exporting data. Sub:cmdExport_Click()"),
                    [this] { cmdExport_Click(); });
    });
    connect(cmdReset, &QPushButton::clicked, this, [this] {
        guardedCall(m_program, QStringLiteral("Error occurred while resetting column widths. Sub:cmdReset_Click()"),
                    [this] { cmdReset_Click(); });
    });
    connect(cmdResetFailedMsgs, &QPushButton::clicked, this, [this] {
        guardedCall(m_program,
                    QStringLiteral("Error occurred while resetting failed messages. Sub:cmdResetFailedMsgs_Click()"),
            [this] { cmdResetFailedMsgs_Click(); });
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &frmReportView::reject);

    lblDataFetch = new QLabel(QStringLiteral("Loading..."), this);
    lblDataFetch->setObjectName(QStringLiteral("lblDataFetch"));
    pgrDataFetch = new QProgressBar(this);
    pgrDataFetch->setObjectName(QStringLiteral("pgrDataFetch"));
    pgrDataFetch->setTextVisible(false);
    lblDataFetch->hide();
    pgrDataFetch->hide();

    auto *summaryRow = new QHBoxLayout;
    summaryRow->addWidget(summaryLabel);
    summaryRow->addWidget(txtSummary, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdExport, cmdReset, cmdResetFailedMsgs, cmdRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDataFetch);
    bottom->addWidget(pgrDataFetch, 1);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tip);
    layout->addWidget(vsfReport, 1);
    layout->addLayout(summaryRow);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
}

void frmReportView::InitAdoCommands()
{
    try {
        m_resetStore.prepare(m_program.gDBString);
    } catch (const ErrorException &e) {
        m_program.gUtility.LogError(m_program.gLogFile, e.record(),
            QStringLiteral("Error occurred while Initialising ADO command. Sub:InitAdoCommands()"), true);
    }
}

void frmReportView::applyLayout()
{
    m_layingOut = true; // a header reset is no caption click
    m_model->setColumns(ReportLayout::columns(m_queries.ReportIncoming));
    m_layingOut = false;
    QHeaderView *header = vsfReport->horizontalHeader();
    const QList<RowSetModel::Column> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        header->setSectionHidden(i, columns.at(i).hidden);
        if (columns.at(i).widthTwips > 0)
            header->resizeSection(i, pixels(columns.at(i).widthTwips));
    }
    showSortIndicator();
}

void frmReportView::tmrFetchData_Timer()
{
    tmrFetchData->stop();
    m_counters = StatusCounters();
    m_counters.TotalCount = plainRead(m_program.gDBString, m_queries.ReportSQLCount).value(0).toInt();

    delete m_listing; // stops a listing still running and drops its late rows
    m_listing = nullptr;
    m_model->clear();
    m_rowsArrived = false;
    m_sort = ReportSort();
    m_listing = new GridListing(this);
    connect(m_listing, &GridListing::rowsArrived, this, [this](const DbResultSet &rows) {
        m_rowsArrived = true;
        m_model->appendRows(rows);
    });
    connect(m_listing, &GridListing::progress, this, [this](qint64 fetched) {
        pgrDataFetch->setValue(int(std::min<qint64>(fetched, pgrDataFetch->maximum())));
    });
    connect(m_listing, &GridListing::finished, this, [this] {
        guardedCall(m_program, FetchError, [this] { fetchComplete(); });
    });
    connect(m_listing, &GridListing::failed, this, [this](const ErrorRecord &error) {
        guardedCall(m_program, FetchError, [this, error] { listingFailed(error); });
    });
    m_listing->setMaximum(m_counters.TotalCount);
    m_listing->start(m_program.gDBString, m_queries.ReportSQL.sql, m_queries.ReportSQL.values, BackgroundFetchSize);
    applyLayout();

    if (m_counters.TotalCount < 1) {
        lblDataFetch->hide();
        pgrDataFetch->hide();
    } else {
        lblDataFetch->setText(QStringLiteral("Loading..."));
        pgrDataFetch->setMaximum(m_counters.TotalCount);
        pgrDataFetch->setValue(0);
        lblDataFetch->show();
        pgrDataFetch->show();
        cmdReset->setEnabled(false);
        enable(cmdExport, false);
        repaint();
    }
    if (m_queries.ReportIncoming) {
        txtSummary->setText(StatusSummary::incomingText(m_counters.TotalCount));
        return;
    }
    if (StatusSummary::takeStatusRows(m_counters, plainRead(m_program.gDBString, m_queries.SqlStatusCount)))
        enable(cmdResetFailedMsgs, true);
    txtSummary->setText(StatusSummary::text(m_counters));
}

void frmReportView::listingFailed(const ErrorRecord &error)
{
    if (!m_rowsArrived) {
        // the listing could not be opened: no completion follows
        m_program.gUtility.LogError(m_program.gLogFile, error, FetchError, true);
        return;
    }
    fetchComplete(); // a broken background fetch keeps the rows it brought
}

void frmReportView::fetchComplete()
{
    if (m_listing) {
        m_listing->deleteLater();
        m_listing = nullptr;
    }
    lblDataFetch->hide();
    pgrDataFetch->hide();
    applyLayout();
    ColumnFit::widen(*vsfReport, *vsfReport->horizontalHeader());
    m_sort.CurrentSortKey = QStringLiteral("ID");
    m_sort.CurrentSortOrder = 2;
    showSortIndicator();
    if (m_model->rowCount() > 0) {
        enable(cmdExport, true);
        cmdReset->setEnabled(true);
        vsfReport->setCurrentIndex(m_model->index(0, m_model->columnOf(QStringLiteral("ID"))));
        vsfReport->selectRow(0);
    }
    enable(cmdRefresh, true);
}

// Qt draws a descending indicator as an arrow pointing up; the header holds
// the other order so the arrow points the way the rows run (down for a
// descending list).
Qt::SortOrder frmReportView::rowOrder(Qt::SortOrder indicator)
{
    return indicator == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// The grid's proposal for a caption click, from the rows' own order (the
// header's indicator is drawn the other way): the sorted column the other
// way, another column ascending.
Qt::SortOrder frmReportView::captionProposal(int column) const
{
    if (m_model->key(column) != m_sort.CurrentSortKey)
        return Qt::AscendingOrder;
    return m_sort.CurrentSortOrder == 2 ? Qt::AscendingOrder : Qt::DescendingOrder;
}

void frmReportView::showSortIndicator()
{
    QHeaderView *header = vsfReport->horizontalHeader();
    const QSignalBlocker block(header);
    const int column = m_model->columnOf(m_sort.CurrentSortKey);
    if (column < 0) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header->setSortIndicator(column, rowOrder(m_sort.CurrentSortOrder == 2 ? Qt::DescendingOrder : Qt::AscendingOrder));
}

void frmReportView::sortByCaption(int column, Qt::SortOrder proposed)
{
    const int order = m_sort.take(m_model->key(column), proposed == Qt::DescendingOrder ? 2 : 1);
    m_model->sort(column, order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    showSortIndicator();
}

void frmReportView::cmdReset_Click()
{
    const QList<int> widths = ReportLayout::resetWidths(m_queries.ReportIncoming);
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) > 0)
            vsfReport->horizontalHeader()->resizeSection(i, pixels(widths.at(i)));
    }
}

void frmReportView::cmdRefresh_Click()
{
    tmrFetchData->start();
    cmdRefresh->setEnabled(false);
}

QString frmReportView::defaultExportFile()
{
    QFileDialog dialog(this, QStringLiteral("ORVANTE XUB Enterprise"), programFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Comma Separated Value (*.csv)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QList<int> frmReportView::shownColumns() const
{
    QList<int> shown;
    const QHeaderView *header = vsfReport->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        // a column dragged to no width is as hidden as a hidden one
        if (!header->isSectionHidden(column) && header->sectionSize(column) > 0)
            shown << column;
    }
    return shown;
}

void frmReportView::cmdExport_Click()
{
    const QString path = chooseExportFile ? chooseExportFile() : QString();
    if (path.isEmpty())
        return;
    busy([&] {
        guardedCall(m_program, QStringLiteral("Error occurred while exporting data. Sub:cmdExport_Click()"), [&] {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ErrorException(75, file.errorString(), QStringLiteral("QOVAMessageReport"));
            pgrDataFetch->setValue(0);
            lblDataFetch->setText(QStringLiteral("Exporting..."));
            lblDataFetch->show();
            pgrDataFetch->show();
            repaint();
            // The rows and shown columns as they stand now: rows a listing
            // still adds and columns moved meanwhile belong to no line.
            const int rows = m_model->rowCount();
            const QList<int> shown = shownColumns();
            int written = 0;
            for (int row = 0; row < rows; ++row) {
                pgrDataFetch->setValue(std::min(row + 1, pgrDataFetch->maximum()));
                QStringList cells;
                for (int column : shown)
                    cells << m_model->text(row, column);
                const QByteArray line = ReportCsv::encoded(ReportCsv::line(cells, {}));
                if (file.write(line) != line.size() || !file.flush())
                    throw ErrorException(75, file.errorString(), QStringLiteral("QOVAMessageReport"));
                ++written;
                QCoreApplication::processEvents();
                if (StopRequested) {
                    m_program.gUtility.ShowMessage(QStringLiteral("Operation cancelled by user!!"),
                                                   MessageSink::Exclamation);
                    break;
                }
            }
            file.close();
            if (file.error() != QFileDevice::NoError)
                throw ErrorException(75, file.errorString(), QStringLiteral("QOVAMessageReport"));
            lblDataFetch->hide();
            pgrDataFetch->hide();
            if (!StopRequested && written == rows)
                m_program.gUtility.ShowMessage(QStringLiteral("Report successfully exported to ") + path,
                                               MessageSink::Information);
            StopRequested = false;
        });
    });
}

void frmReportView::cmdResetFailedMsgs_Click()
{
    if (m_program.gUtility.ShowMessage(
            QStringLiteral("Are you sure to reset the failed messages ?"), MessageSink::YesNo)
        != MessageSink::Yes)
        return;
    busy([&] {
        pgrDataFetch->setMaximum(std::max(m_model->rowCount(), 1));
        pgrDataFetch->setValue(0);
        pgrDataFetch->show();
        ResetRunner::Hooks hooks;
        hooks.progress = [this](int done) { pgrDataFetch->setValue(std::min(done, pgrDataFetch->maximum())); };
        hooks.stopAfterRow = [this] {
            QCoreApplication::processEvents();
            return StopRequested
                && MessageSink::instance().show(QStringLiteral("Are you sure to stop the process?"),
                       MessageSink::OkCancel, QStringLiteral("QOVAMessageReport"))
                == MessageSink::Ok;
        };
        const ResetRunner::Outcome outcome = ResetRunner::run(*m_model, m_resetStore, m_counters, hooks);
        if (outcome.changedState > 0)
            m_program.gUtility.WriteLog(m_program.gLogFile, ResetRunner::changedStateLine(outcome.changedState), true);
        if (outcome.error) {
            m_program.gUtility.LogError(
                m_program.gLogFile, *outcome.error,
                QStringLiteral("Error occurred while resetting failed messages. Sub:cmdResetFailedMsgs_Click()"), true);
            return;
        }
        StopRequested = false;
        enable(cmdResetFailedMsgs, false);
        pgrDataFetch->hide();
        txtSummary->setText(StatusSummary::text(m_counters));
    });
}

void frmReportView::ShowMessageDetails(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const MessageDetails details = MessageDetails::fromRow(
        [this, row](const QString& key) { return m_model->text(row, m_model->columnOf(key)); },
        m_queries.ReportIncoming);
    frmMessageDetails window(details, this);
    window.exec();
}

void frmReportView::reject()
{
    delete m_listing; // a fetch in progress is abandoned
    m_listing = nullptr;
    StopRequested = true;
    if (m_busy > 0) {
        m_closeAfterBusy = true; // the running export or reset ends after its row
        return;
    }
    QDialog::reject();
}

bool frmReportView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vsfReport && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = vsfReport->currentIndex().row();
            guardedCall(m_program,
                        QStringLiteral("Error occurred while showing message details. Sub:ShowMessageDetails()"),
                [this, row] { ShowMessageDetails(row); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
