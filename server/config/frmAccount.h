#pragma once

#include "server/config/ConnectionForm.h"
#include "server/config/ConnectionRepository.h"
#include "server/config/GrantLists.h"

#include <QDialog>
#include <QString>

#include <memory>

class ConsoleRefresh;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;

// The connection editor: a GSM device, SMPP gateway or HTTPS gateway row of
// SMS_ACCOUNT, the users who may send through it, and the GSM device test.
class frmAccount : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString AccountID READ AccountID WRITE setAccountID)

public:
    explicit frmAccount(ConsoleRefresh &console, QWidget *parent = nullptr);
    ~frmAccount() override;

    QString AccountID() const { return m_accountId; }
    void setAccountID(const QString &id) { m_accountId = id; }

    QLineEdit *txtName;
    QButtonGroup *optAccountType;
    QLineEdit *txtTryCount;
    QCheckBox *chkAutostart;
    QPushButton *cmdManageUsers;
    QStackedWidget *fraTypeSettings;
    QGroupBox *fraGSMSettings;
    QGroupBox *fraSMPPSettings;
    QGroupBox *fraHTTPSGatewaySettings;

    QComboBox *cboCOMPort;
    QPushButton *cmdShowPorts;
    QComboBox *cboOperatingMode;
    QLineEdit *txtDataPollIntervalPhone;
    QLineEdit *txtEnquireIntervalPhone;
    QLineEdit *txtPhoneDelay;
    QCheckBox *chkActivateLogPhone;
    QLineEdit *txtIMEI;
    QPushButton *cmdDispDeviceInfo;
    QGroupBox *fraGSMDeviceID;
    QLineEdit *txtDevicePORT;
    QLineEdit *txtDeviceIMEI;
    QLineEdit *txtDeviceMAKE;
    QLineEdit *txtDeviceMODEL;
    QLineEdit *txtDeviceSWver;
    QLineEdit *txtDeviceMemorySupport;
    QLineEdit *txtDeviceMemoryStatus;

    QLineEdit *txtSMSCIP;
    QLineEdit *txtSMSCPort;
    QComboBox *cboBindMode;
    QComboBox *cboSMPPversion;
    QLineEdit *txtESMEType;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QLineEdit *txtBindTimeOut;
    QComboBox *cboSourceTON;
    QComboBox *cboSourceNPI;
    QLineEdit *txtSourceAddr;
    QLineEdit *txtESMEShortCode;
    QComboBox *cboDestTON;
    QComboBox *cboDestNPI;
    QLineEdit *txtDataPollInterval;
    QLineEdit *txtEnquireInterval;
    QLineEdit *txtRetryCount;
    QLineEdit *txtRetryInterval;
    QLineEdit *txtMessagePerSecond;
    QCheckBox *chkActivateLog;
    QLineEdit *txtMessageLength;
    QCheckBox *chkUseTLV;

    QPlainTextEdit *txtURL;
    QLineEdit *txtHTTPSUserName;
    QLineEdit *txtHTTPSPassword;
    QLineEdit *txtHTTPSPort;
    QLineEdit *txtCountryPrefix;

    QGroupBox *fraUserRights;
    QTreeWidget *lvwUsers;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QTimer *tmrSnapIn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildGsmFrame();
    void buildSmppFrame();
    void buildHttpsFrame();
    void buildUserRights();

    void Form_Load();
    void LoadConnection();
    void LoadUsers();
    void MarkUsers(qint32 accountId);
    int GetConnectionType() const;
    void ShowTypeFrame(int type);
    void writeForm(const ConnectionForm &form);
    ConnectionForm readForm() const;

    void cmdOK_Click();
    void cmdDispDeviceInfo_Click();
    void cmdShowPorts_Click();
    void cmdManageUsers_Click();
    void tmrSnapIn_Timer();
    void lvwUsers_ColumnClick(int column);
    void modeChosen(const QString &mode);
    void placeWindow();

    ConsoleRefresh &m_console;
    std::unique_ptr<ConnectionRepository> m_repository;
    QString m_accountId;
    QString m_loadedName;
    bool m_loadComplete = true;
    bool m_loaded = false;
    GrantLists::Sort m_sort;
    GrantLists::SnapIn m_snapIn;
    int m_top = 0;
};
