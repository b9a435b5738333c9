#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

// Asks whether a text that outgrows one message goes as one long message or
// as split messages; the answer lands in LongMessageChoice.
class frmMessage : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessage(QWidget *parent = nullptr);

    QRadioButton *OptLong = nullptr;
    QRadioButton *OptSplit = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdSend_Click();
    void cmdCancel_Click();
};
