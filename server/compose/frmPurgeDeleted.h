#pragma once

#include "common/ErrorRecord.h"
#include "server/compose/PurgeKinds.h"
#include "server/console/ConsoleGrid.h"

#include <QDialog>
#include <QString>

#include <memory>

class MessageGrid;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;

// "Database Cleanup - Deleted Data": the soft-deleted users, connections,
// keyword processors and rules, a preview of the messages that go with the
// chosen one, and its purge with all its rows in one transaction.
class frmPurgeDeleted : public QDialog
{
    Q_OBJECT

public:
    explicit frmPurgeDeleted(QWidget *parent = nullptr);
    ~frmPurgeDeleted() override;

    void ShowOutgoingMessages(const QString &kind, qint32 id);
    void ShowIncomingMessages(const QString &kind, qint32 id);
    // Throws ErrorException when a statement fails; nothing is then changed.
    void PurgeItem(const QString &kind, qint32 id);

    ConsoleGrid::SortState sortState() const { return m_sort; }
    MessageGrid &outgoing() { return *m_outgoing; }
    MessageGrid &incoming() { return *m_incoming; }
    // For tests: waits for both previews and delivers their rows and ends.
    void waitForPreviews();

    QGroupBox *Frame1 = nullptr;
    QButtonGroup *OptPurgeWhat = nullptr;
    QTreeWidget *lvwDataToPurge = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblOutgoingCount = nullptr;
    QTableView *vsfOutgoing = nullptr;
    QProgressBar *pbrOutgoing = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblIncomingCount = nullptr;
    QTableView *vsfIncoming = nullptr;
    QProgressBar *pgrDataFetch = nullptr;
    QLabel *lblDataFetch = nullptr;
    QPushButton *cmdShowData = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void buildWindow();
    void OptPurgeWhat_Click(int index);
    void ListDeleted(int index);
    void cmdShowData_Click();
    void cmdDelete_Click();
    void layOutOutgoing();
    void layOutIncoming();
    void showPreview(PurgeKinds::Direction direction, const QString &kind, qint32 id);
    void previewComplete(MessageGrid &grid, QProgressBar &bar);
    void previewFailed(QProgressBar &bar, const ErrorRecord &error);
    void outgoingHeaderClicked(int column);
    void incomingHeaderClicked(int column);
    void setGridState(QTableView &grid, bool enabled);
    QString selectedKey() const;

    std::unique_ptr<MessageGrid> m_outgoing;
    std::unique_ptr<MessageGrid> m_incoming;
    ConsoleGrid::SortState m_sort; // shared by both grids
};
