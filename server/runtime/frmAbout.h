#pragma once

#include <QDialog>

class QLabel;

// The about box: the product title, a fixed version text, a link and a
// notice; System Information is not there on this platform.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr auto WebAddress = "https://orvante.example/notification-server";

    explicit frmAbout(QWidget *parent = nullptr);

    QString versionText() const;
    // Looks for the System Information program and reports that it is
    // unavailable when it cannot be found.
    static void StartSysInfo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label2;
    QLabel *m_lblURLName;
};
