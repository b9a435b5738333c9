#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The console login over LoginCheck; closes itself once a user got in.
class FrmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit FrmLogin(QWidget *parent = nullptr);

    QLineEdit *txtUsername() const { return m_user; }
    QLineEdit *txtPassword() const { return m_password; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdCancel() const { return m_cancel; }
    QPushButton *cmdShutDown() const { return m_shutDown; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onOK();
    void onShutDown();

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_shutDown;
};
