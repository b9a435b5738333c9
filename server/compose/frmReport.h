#pragma once

#include "platform/db/DbResultSet.h"

#include <QDialog>
#include <QTime>

#include <optional>

class IBaseData;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Filter Messages for Deletion": the operator's choice of old messages.
// "&Show Messages" checks it, builds the two statements with their values and
// opens a fresh clean-up window over them; the filter stays open as it was.
class frmReport : public QDialog
{
    Q_OBJECT

public:
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    int stateChoice() const { return m_stateChoice; }
    int userChoice() const { return m_userChoice; }
    int accountChoice() const { return m_accountChoice; }

    QButtonGroup *OptSendRecv = nullptr;
    QButtonGroup *OptState = nullptr;
    QComboBox *cboDateType = nullptr;
    QSpinBox *txtLast = nullptr;
    QButtonGroup *OptDate = nullptr;
    QCheckBox *FromDateCheck = nullptr;
    QDateEdit *FromDate = nullptr;
    QCheckBox *FromTimeCheck = nullptr;
    QTimeEdit *FromTime = nullptr;
    QCheckBox *ToDateCheck = nullptr;
    QDateEdit *ToDate = nullptr;
    QCheckBox *ToTimeCheck = nullptr;
    QTimeEdit *ToTime = nullptr;
    QButtonGroup *OptUsers = nullptr;
    QTreeWidget *lvwUsers = nullptr;
    QButtonGroup *OptAccounts = nullptr;
    QTreeWidget *lvwAccounts = nullptr;
    QCheckBox *chkNames = nullptr;
    QLineEdit *txtFromNumber = nullptr;
    QLineEdit *txtToNumber = nullptr;
    QLineEdit *txtCommand = nullptr;
    QComboBox *cmbSearchWhere = nullptr;
    QPushButton *cmdShowData = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One side of the date range: its date and time pickers, each with its
    // check box, and the time remembered when the date was last unchecked.
    struct Side {
        QCheckBox *dateCheck = nullptr;
        QDateEdit *date = nullptr;
        QCheckBox *timeCheck = nullptr;
        QTimeEdit *time = nullptr;
        std::optional<QTime> remembered;
    };

    void buildWindow();
    void ListAccount();
    void ListUser();
    void fillList(QTreeWidget &list, std::optional<DbResultSet> (IBaseData::*read)(const QVariant &),
                  const QString &keyPrefix, const QString &source, const QString &errorText);
    void OptSendRecv_Click(int index);
    void OptUsers_Click(int index);
    void OptAccounts_Click(int index);
    void OptDate_Click(int index);
    void ApplyLastPeriod();
    void dateChanged(Side &side);
    void giveRememberedTime(Side &side);
    void headerClicked(QTreeWidget &list, int column);
    void cmdShowData_Click();

    Side m_from;
    Side m_to;
    int m_stateChoice = 0;
    int m_userChoice = 0;
    int m_accountChoice = 0;
    int m_unit = 0;
};
