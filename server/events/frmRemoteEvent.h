#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Shows one ERP event, read-only.
class frmRemoteEvent : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString EventCode READ EventCode WRITE setEventCode)

public:
    explicit frmRemoteEvent(QWidget *parent = nullptr);

    QString EventCode() const { return m_eventCode; }
    void setEventCode(const QString &code) { m_eventCode = code; }

    QLineEdit *txtName;
    QPlainTextEdit *txtDescription;
    QLineEdit *txtShortName;
    QLineEdit *txtScheduleType;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void populate_data();

    QString m_eventCode;
    bool m_loaded = false;
};
