#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The stand-by window of a start or stop request: shown modally, its timer
// carries the request out half a second later, then it closes.
class frmStatus : public QDialog
{
    Q_OBJECT

public:
    frmStatus(const QString &action, const QString &kind, const QString &id, const QString &statusText,
              QWidget *parent = nullptr);
    QTimer *MainTimer() const { return m_timer; }
    QString statusLabel() const;

private slots:
    void onMainTimer();

private:
    QString m_action;
    QString m_kind;
    QString m_id;
    QLabel *m_lblStatus; // child
    QTimer *m_timer;     // child
};
