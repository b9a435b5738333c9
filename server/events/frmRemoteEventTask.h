#pragma once

#include "server/events/FilterRowsModel.h"
#include "server/events/MultipleValueRows.h"
#include "server/events/PosStore.h"
#include "server/events/RecurrenceForm.h"
#include "server/events/TaskData.h"
#include "server/events/TaskForm.h"

#include <QDialog>
#include <QString>

class ConsoleRefresh;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QTreeWidget;

// The alert task editor: one task of one ERP event, new or stored, with its
// message text, filter conditions, recipients, recurrence and POS stores.
// The window copies its controls into a TaskForm and leaves the checks, the
// load and the save to the core.
class frmRemoteEventTask : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString EventCode READ EventCode WRITE setEventCode)
    Q_PROPERTY(QString TaskCode READ TaskCode WRITE setTaskCode)

public:
    explicit frmRemoteEventTask(ConsoleRefresh &console, QWidget *parent = nullptr);

    QString EventCode() const { return m_eventCode; }
    void setEventCode(const QString &code) { m_eventCode = code; }
    QString TaskCode() const { return m_taskCode; }
    void setTaskCode(const QString &code) { m_taskCode = code; }

    // The grid's In-values, shared with the multi-value picker.
    MultipleValueRows &multipleValueRows() { return m_multipleValues; }
    const FilterRowsModel &filterRows() const { return m_filters; }

    // The grid's cell buttons (Data, and Value of an "IN" condition).
    void vsfTaskFilters_CellButtonClick(int row, int column);

    QLineEdit *txtEventName;
    QLineEdit *txtEventScheduleType;
    QPlainTextEdit *txtEventDescription;
    QLineEdit *txtTaskName;
    QCheckBox *chkTaskActive;
    QTabWidget *SSTab1;

    QPlainTextEdit *rtAlertText;
    QLineEdit *txtCharCount;
    QPushButton *cmdInsertEventVariable;
    QPushButton *cmdClearMessage;
    QTableView *vsfTaskFilters;
    QPushButton *cmdAddCondition;
    QPushButton *cmdRemoveCondition;

    QTreeWidget *lvwPeople;
    QPushButton *cmdAddressBook;
    QPushButton *cmdEventDataRecipient;
    QPushButton *cmdRemove;
    QPushButton *cmdClear;

    QRadioButton *optRecurrencePattern[3];
    QButtonGroup *patternGroup;
    QStackedWidget *patternFrames;
    QLineEdit *txtPatternHourlyInterval;
    QSpinBox *updTryCount;
    QTimeEdit *dtPatternDailyTime;
    QCheckBox *chkDay[7]; // chkSunday .. chkSaturday
    QTimeEdit *dtPatternWeeklyTime;
    QDateEdit *dtRangeStartFrom;
    QRadioButton *optRecurrenceRange[3];
    QButtonGroup *rangeGroup;
    QLineEdit *txtRangeEndAfter;
    QDateEdit *dtRangeEndBy;

    QTreeWidget *lvwPOSStore;
    QTreeWidget *lvwPOSStoreSelected;
    QPushButton *cmdSelect;
    QPushButton *cmdRemoveSelect;
    QCheckBox *chkMarkAllStore;
    QCheckBox *chkMarkAllStoreSelected;

    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *messageTab();
    QWidget *recipientsTab();
    QWidget *recurrenceTab();
    QWidget *storesTab();

    void Form_Load();
    void show(const TaskData &data);
    void showRecurrence(const RecurrenceForm &form);
    RecurrenceForm readRecurrence() const;
    TaskForm readForm() const;

    void optRecurrencePattern_Click(int index);
    void optRecurrenceRange_Click(int index);
    void cmdInsertEventVariable_Click();
    void cmdClearMessage_Click();
    void cmdAddCondition_Click();
    void cmdRemoveCondition_Click();
    void GetMultiplevaluesForFilter(int row);
    void cmdAddressBook_Click();
    void cmdEventDataRecipient_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void cmdSelect_Click();
    void cmdRemoveSelect_Click();
    void markAll(QTreeWidget &list, QCheckBox &box);
    void cmdOK_Click();

    void sizeFilterColumns();
    void showRecipients(const QList<TaskRecipient> &recipients);
    QList<TaskRecipient> recipients() const;
    static void showStores(QTreeWidget &list, const QList<PosStore> &stores);
    static QList<PosStore> stores(const QTreeWidget &list);
    void enableRecipientButtons();

    ConsoleRefresh &m_console;
    QString m_eventCode;
    QString m_taskCode;
    FilterRowsModel m_filters;
    MultipleValueRows m_multipleValues;
    TaskData m_loaded; // the window state the load set
    bool m_loadComplete = false;
    bool m_shown = false;
};
