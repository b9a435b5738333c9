#pragma once

#include "server/config/UserRepository.h"

#include <QDialog>
#include <QString>

#include <memory>

class ConsoleRefresh;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The user editor: a row of SMS_USERS, the connections the user may send
// through, and the immediate reset of the used credits.
class frmUser : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString UserId READ UserId WRITE setUserId)

public:
    explicit frmUser(ConsoleRefresh &console, QWidget *parent = nullptr);
    ~frmUser() override;

    QString UserId() const { return m_userId; }
    void setUserId(const QString &id) { m_userId = id; }

    QLineEdit *txtName;
    QLineEdit *txtFullName;
    QLineEdit *txtPassword;
    QLineEdit *txtConfirmPassword;
    QTreeWidget *lvwAccountRights;
    QGroupBox *fraCredits;
    QLineEdit *txtCreditsAvailable;
    QLineEdit *txtCreditsUsed;
    QLineEdit *txtCreditsReset;
    QPushButton *cmdResetCredits;
    QGroupBox *fraSenderAddress;
    QLineEdit *txtSenderAddress;
    QCheckBox *chkSenderAddrOverride;
    QCheckBox *chkAdministrator;
    QCheckBox *chkLoginDisabled;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isNewUser() const { return m_userId.trimmed().isEmpty(); }
    void Form_Load();
    void LoadUserData();
    void LoadAccountRights();
    void Mark_Account(qint32 userId);
    UserForm readForm() const;

    void cmdOK_Click();
    void cmdResetCredits_Click();
    void lvwAccountRights_ItemCheck(QTreeWidgetItem *item);

    ConsoleRefresh &m_console;
    std::unique_ptr<UserRepository> m_repository;
    QString m_userId;
    QString m_LoadedUserName;
    qint32 m_LoadedCreditLimit = 0;
    bool m_loadComplete = true;
    bool m_loaded = false;
};
