#pragma once

#include "report/ReportCriteria.h"
#include "report/ReportProgram.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class frmReportView;

// The criteria window "Message Report": direction, state, date range, users,
// connections and the other filters; Run Report checks them, builds the
// three statements and shows a fresh result window modally.
class frmReport : public QDialog
{
    Q_OBJECT

public:
    explicit frmReport(ReportProgram &program, QWidget *parent = nullptr);
    ~frmReport() override;

    // The console asked for the report: this window normal and in front, the
    // open result or details window above it.
    void bringToFront();

    const ReportCriteria &criteria() const { return m_criteria; }
    QString SavedFromTime() const { return m_savedFromTime; }
    QString SavedToTime() const { return m_savedToTime; }

    std::array<QRadioButton *, 2> OptSendRecv{};
    std::array<QRadioButton *, 5> OptState{};
    QComboBox *cboDateType = nullptr;
    QLineEdit *txtLast = nullptr;
    QWidget *UpDnLast = nullptr;
    std::array<QRadioButton *, 3> OptDate{};
    QCheckBox *chkFromDate = nullptr; // the pickers' "unset" boxes
    QDateEdit *FromDate = nullptr;
    QCheckBox *chkFromTime = nullptr;
    QTimeEdit *FromTime = nullptr;
    QCheckBox *chkToDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QCheckBox *chkToTime = nullptr;
    QTimeEdit *ToTime = nullptr;
    std::array<QRadioButton *, 2> OptUsers{};
    QTreeWidget *lvwUsers = nullptr;
    std::array<QRadioButton *, 2> OptAccounts{};
    QTreeWidget *lvwAccounts = nullptr;
    QCheckBox *chkNames = nullptr;
    QLineEdit *txtFromNumber = nullptr;
    QLineEdit *txtToNumber = nullptr;
    QLineEdit *txtCommand = nullptr;
    QComboBox *cmbSearchWhere = nullptr;
    QPushButton *cmdRunReport = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void ListUser();
    void ListAccount();
    void OptSendRecv_Click(int index);
    void OptUsers_Click(int index);
    void OptAccounts_Click(int index);
    void OptDate_Click(int index);
    void ApplyLastPeriod();
    void FromDate_Change();
    void ToDate_Change();
    // A date unset keeps its time aside and unsets it; set again, it gets it back.
    void dateChange(const QCheckBox *dateSet, QCheckBox *timeSet, QTimeEdit *time, QString &saved);
    void stepLast(int by);
    void listHeaderClick(QTreeWidget *list, int column, Qt::SortOrder &order);
    void cmdRunReport_Click();
    FilterControls filterControls() const;

    ReportProgram &m_program;
    ReportCriteria m_criteria;
    QString m_savedFromTime;
    QString m_savedToTime;
    Qt::SortOrder m_usersOrder = Qt::AscendingOrder;
    Qt::SortOrder m_accountsOrder = Qt::AscendingOrder;
    frmReportView *m_view = nullptr; // the open result window, while it is shown
};
