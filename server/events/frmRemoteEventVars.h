#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

// Picks one variable of an event for a place of the task: placement "A"
// always, and the placement asked for ("B" text and filters, "R" recipients).
class frmRemoteEventVars : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString EventCode READ EventCode WRITE setEventCode)
    Q_PROPERTY(QString EventVariableType READ EventVariableType WRITE setEventVariableType)
    Q_PROPERTY(QString SelectedEventVariable READ SelectedEventVariable WRITE setSelectedEventVariable)

public:
    explicit frmRemoteEventVars(QWidget *parent = nullptr);

    QString EventCode() const { return m_eventCode; }
    void setEventCode(const QString &code) { m_eventCode = code; }
    QString EventVariableType() const { return m_type; }
    void setEventVariableType(const QString &type) { m_type = type; }
    QString SelectedEventVariable() const { return m_selected; }
    void setSelectedEventVariable(const QString &name) { m_selected = name; }

    // Shows the picker modally; the name chosen, "" for none.
    static QString pick(const QString &eventCode, const QString &placement, QWidget *parent);

    QTableWidget *vsfEventVars;
    QLineEdit *txtEventName;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void LoadEventVars();
    void cmdOK_Click();
    void vsfEventVars_DblClick();

    QString m_eventCode;
    QString m_type;
    QString m_selected;
    bool m_loaded = false;
};
