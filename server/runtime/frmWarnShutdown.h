#pragma once

#include <QDialog>

// The warning before a scheduled shut-down; OK closes it and does not stop
// the shut-down.
class frmWarnShutdown : public QDialog
{
    Q_OBJECT

public:
    explicit frmWarnShutdown(qint16 seconds, QWidget *parent = nullptr);
    QString warningText() const;

private:
    QString m_text;
};
