#pragma once

#include "common/ErrorRecord.h"
#include "server/console/ConsoleGrid.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <memory>

class MessageGrid;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// "Database Cleanup - Old Messages": lists the messages the old-message
// filter chose, lets the operator mark rows and deletes the marked ones in one
// transaction. The statements come in FinalSQL and countSQL with the values
// they bind in Values; Incoming names the table deleted from.
class frmPurgeOld : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString FinalSQL MEMBER m_finalSql)
    Q_PROPERTY(QString countSQL MEMBER m_countSql)
    Q_PROPERTY(bool Incoming MEMBER m_incoming)
    Q_PROPERTY(QVariantList Values MEMBER m_values)

public:
    explicit frmPurgeOld(QWidget *parent = nullptr);
    ~frmPurgeOld() override;

    // Counts, then lists in the background; tmrFetchData runs it.
    void FetchMessages();

    qint64 messageCount() const { return m_messageCount; }
    ConsoleGrid::SortState sortState() const { return m_sort; }
    MessageGrid &grid() { return *m_grid; }

    // For tests: waits for the running listing and delivers its rows and end.
    void waitForFetch();

    QTableView *vsfReport = nullptr;
    QProgressBar *pgrDataFetch = nullptr;
    QLabel *lblMessageCount = nullptr;
    QLabel *lblDataFetch = nullptr;
    QPushButton *cmdMarkAll = nullptr;
    QPushButton *cmdUnmarkAll = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdShowData = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer tmrFetchData;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AfterDataRefresh();
    void fetchComplete();
    void fetchFailed(const ErrorRecord &error);
    void headerClicked(int column);
    void markAll(bool marked);
    void cmdDelete_Click();
    void startFetchTimer();
    void endDeleting();

    QString m_finalSql;
    QString m_countSql;
    bool m_incoming = false;
    QVariantList m_values;

    std::unique_ptr<MessageGrid> m_grid;
    qint64 m_messageCount = 0;
    qint64 m_fetchMaximum = 0; // the bar's bound while the listing runs
    ConsoleGrid::SortState m_sort;
};
