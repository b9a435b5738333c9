#pragma once

#include "report/MessageDetails.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Message Details": one report row in full, read-only; every text box
// selects its whole text when it takes the focus, ready to copy.
class frmMessageDetails : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessageDetails(const MessageDetails &details, QWidget *parent = nullptr);

    QLabel *lblFromTo = nullptr;
    QLineEdit *txtFrom = nullptr;
    QLineEdit *txtTo = nullptr;
    QLineEdit *txtAccount = nullptr;
    QLabel *lblSendReceiveDateTime = nullptr;
    QLineEdit *txtSendReceiveDateTime = nullptr;
    QPlainTextEdit *txtMessageText = nullptr;
    QLabel *lblCharCount = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
