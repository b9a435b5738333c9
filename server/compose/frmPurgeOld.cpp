#include "server/compose/frmPurgeOld.h"

#include "platform/sink/MessageSink.h"
#include "server/compose/CleanupTransaction.h"
#include "server/compose/MessageColumns.h"
#include "server/compose/MessageGrid.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr auto IdKey = "ID";

QString fetchErrorText()
{
    return QStringLiteral("Error occured while fetching messages. Sub: FetchMessages()");
}

QString countText(qint64 count)
{
    return QStringLiteral("Total messages found ") + QString::number(count);
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmPurgeOld::frmPurgeOld(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPurgeOld"));
    setWindowTitle(QStringLiteral("Database Cleanup - Old Messages"));
    resize(960, 540);

    vsfReport = new QTableView(this);
    vsfReport->setObjectName(QStringLiteral("vsfReport"));
    pgrDataFetch = new QProgressBar(this);
    pgrDataFetch->setObjectName(QStringLiteral("pgrDataFetch"));
    lblMessageCount = new QLabel(this);
    lblMessageCount->setObjectName(QStringLiteral("lblMessageCount"));
    lblDataFetch = new QLabel(QStringLiteral("Deleting..."), this);
    lblDataFetch->setObjectName(QStringLiteral("lblDataFetch"));
    lblDataFetch->hide();
    cmdMarkAll = button(this, "cmdMarkAll", "&Mark All");
    cmdUnmarkAll = button(this, "cmdUnmarkAll", "&Unmark All");
    cmdDelete = button(this, "cmdDelete", "&Delete selected messages from Database");
    cmdShowData = button(this, "cmdShowData", "&Refresh");
    cmdCancel = button(this, "cmdCancel", "&Close");

    auto *status = new QHBoxLayout;
    status->addWidget(lblMessageCount);
    status->addStretch();
    status->addWidget(lblDataFetch);
    status->addWidget(pgrDataFetch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdMarkAll);
    buttons->addWidget(cmdUnmarkAll);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdShowData);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vsfReport, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    m_grid = std::make_unique<MessageGrid>(*vsfReport, *pgrDataFetch);
    m_grid->rows().setMarkCheckable(true);
    connect(m_grid.get(), &MessageGrid::completed, this, &frmPurgeOld::fetchComplete);
    connect(m_grid.get(), &MessageGrid::failed, this, &frmPurgeOld::fetchFailed);
    connect(vsfReport->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmPurgeOld::headerClicked);
    vsfReport->installEventFilter(this);
    vsfReport->viewport()->installEventFilter(this);

    connect(cmdMarkAll, &QPushButton::clicked, this, [this] { markAll(true); });
    connect(cmdUnmarkAll, &QPushButton::clicked, this, [this] { markAll(false); });
    connect(cmdDelete, &QPushButton::clicked, this, &frmPurgeOld::cmdDelete_Click);
    connect(cmdShowData, &QPushButton::clicked, this, &frmPurgeOld::startFetchTimer);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    tmrFetchData.setSingleShot(true);
    connect(&tmrFetchData, &QTimer::timeout, this, &frmPurgeOld::FetchMessages);

    // the load: an empty label, the layout once, the fetch 50 ms after
    lblMessageCount->clear();
    AfterDataRefresh();
    startFetchTimer();
}

frmPurgeOld::~frmPurgeOld() = default;

void frmPurgeOld::startFetchTimer()
{
    tmrFetchData.start(50);
}

void frmPurgeOld::waitForFetch()
{
    m_grid->waitForListing();
}

void frmPurgeOld::AfterDataRefresh()
{
    m_grid->layOut(MessageColumns::cleanup(m_incoming));
}

void frmPurgeOld::FetchMessages()
{
    try {
        tmrFetchData.stop();
        m_grid->reset();
        m_messageCount = MessageGrid::count(m_countSql, m_values);
        m_fetchMaximum = std::max<qint64>(m_messageCount, 0);
        if (m_messageCount > 0) {
            m_grid->showBar(m_messageCount);
            lblMessageCount->setText(countText(m_messageCount));
        } else {
            pgrDataFetch->hide();
        }
        AfterDataRefresh();
        m_grid->list(m_finalSql, m_values, std::max<qint64>(m_messageCount, 0));
    } catch (...) {
        pgrDataFetch->hide();
        m_grid->reset();
        AfterDataRefresh();
        Service::LogErrorDetails(fetchErrorText(), true);
    }
}

void frmPurgeOld::fetchComplete()
{
    try {
        pgrDataFetch->hide();
        AfterDataRefresh();
        m_grid->fitToContent();
        m_sort = m_grid->sortById();
    } catch (...) {
        Service::LogErrorDetails(fetchErrorText(), true);
    }
}

void frmPurgeOld::fetchFailed(const ErrorRecord &error)
{
    try {
        pgrDataFetch->hide();
        m_grid->reset();
        AfterDataRefresh();
        Service::LogErrorDetails(fetchErrorText(), true, error);
    } catch (...) {
        Service::LogErrorDetails(fetchErrorText());
    }
}

void frmPurgeOld::headerClicked(int column)
{
    try {
        m_sort = m_grid->headerClicked(m_sort, column);
    } catch (...) {
        Service::LogErrorDetails(fetchErrorText());
    }
}

void frmPurgeOld::markAll(bool marked)
{
    MessageRows &shown = m_grid->shown();
    for (int row = 0; row < shown.rowCount(); ++row)
        shown.setMarked(row, marked);
}

bool frmPurgeOld::eventFilter(QObject *watched, QEvent *event)
{
    const int markColumn = m_grid->rows().columnOf(QString::fromLatin1(RowSetModel::MarkKey));
    if (watched == vsfReport->viewport()) {
        // the mark column's own click toggles the row's mark, once
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex at = vsfReport->indexAt(mouse->position().toPoint());
            if (at.isValid() && at.column() == markColumn && mouse->button() == Qt::LeftButton) {
                if (type == QEvent::MouseButtonPress) {
                    vsfReport->setCurrentIndex(at);
                    m_grid->shown().toggleMark(at.row());
                }
                return true;
            }
        }
    } else if (watched == vsfReport && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = vsfReport->currentIndex();
        if (current.isValid())
            m_grid->shown().toggleMark(current.row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPurgeOld::cmdDelete_Click()
{
    try {
        // the marked rows present now, bottom-up; rows arriving later are not touched
        MessageRows &shown = m_grid->shown();
        QList<QVariantList> ids;
        QSet<int> listingRows;
        for (int row = shown.rowCount() - 1; row >= 0; --row) {
            if (!shown.isMarked(row))
                continue;
            bool ok = false;
            const qint32 id = shown.value(row, QString::fromLatin1(IdKey)).toInt(&ok);
            if (!ok)
                throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("frmPurgeOld"));
            ids.append(QVariantList{id});
            listingRows.insert(shown.listingRow(row));
        }
        if (ids.isEmpty())
            return;

        pgrDataFetch->setRange(0, int(ids.size()));
        pgrDataFetch->setValue(0);
        pgrDataFetch->show();
        lblDataFetch->show();
        repaint();
        const int answer = Service::ShowServerMessage(QStringLiteral("Are you sure you want to delete the selected messages?"),
                                                      MessageSink::YesNo | MessageSink::Question | MessageSink::DefaultButton2);
        if (answer != MessageSink::Yes) {
            endDeleting();
            return;
        }
        const QString sql = m_incoming ? QStringLiteral("DELETE FROM SMS_MESSAGE_POOL_IN WHERE ID = ?")
                                       : QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE ID = ?");
        CleanupTransaction::run(RuntimeState::instance().ServerDBString, {{sql, ids}});
        pgrDataFetch->setValue(int(ids.size()));
        shown.remove(listingRows);
        m_messageCount -= ids.size();
        lblMessageCount->setText(countText(m_messageCount));
        endDeleting();
    } catch (...) {
        endDeleting();
        Service::LogErrorDetails(QStringLiteral("Error occured while deleting messaged.Sub:cmdDelete_Click()"), true);
    }
}

void frmPurgeOld::endDeleting()
{
    lblDataFetch->hide();
    // a listing still running gets its bar back
    if (m_grid->isListing() && m_fetchMaximum > 0)
        m_grid->showBar(m_fetchMaximum);
    else
        pgrDataFetch->hide();
}
