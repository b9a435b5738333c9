#pragma once

#include "server/config/ProcessorWindowModel.h"

#include <QDialog>
#include <QString>

class ConsoleRefresh;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The incoming message processor's window: its poll interval, its status
// and what it loaded when it started.
class frmMessageProcessor : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessageProcessor(ConsoleRefresh &console, QWidget *parent = nullptr);

    QLineEdit *txtDBPollInterval;
    QSpinBox *updDBPollInterval;
    QPushButton *cmdApply;
    QLabel *lblServiceStatus;
    QTreeWidget *tvwActiveComponents;
    QTreeWidget *lvwActiveComponents;
    QTextEdit *rtfServiceCommand;
    QPushButton *cmdRefresh;
    QPushButton *cmdClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void LoadActiveComponents();
    void LoadList(const QString &key);
    void Refresh_Status();
    int processorStatus() const;
    void cmdApply_Click();
    void lvwActiveComponents_ColumnClick(int column);

    ProcessorWindowModel::ActiveIds m_active;
    int m_sortColumn = 0;
    bool m_descending = false;
    bool m_loaded = false;
};
