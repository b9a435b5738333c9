#pragma once

#include "server/config/KeywordProcessorRepository.h"
#include "server/config/PluginRegistration.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConsoleRefresh;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The keyword processor editor: its component library and ProgID with their
// registration, up to five keywords, the connections it accepts them on and
// the one it replies through.
class frmService : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString serviceid READ serviceid WRITE setserviceid)

public:
    // The open-file dialog: the chosen file, empty for none.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder, const QStringList &filters,
                                              const QString &selectedFilter)>;
    static void setFileChooser(FileChooser chooser); // empty: QFileDialog

    explicit frmService(ConsoleRefresh &console, QWidget *parent = nullptr);
    ~frmService() override;

    QString serviceid() const { return m_serviceId; }
    void setserviceid(const QString &id) { m_serviceId = id; }

    QLineEdit *txtServiceName;
    QLineEdit *txtLocation;
    QPushButton *cmdBrowse;
    QLineEdit *txtProgId;
    QPushButton *cmdRegister;
    QPushButton *cmdUnregister;
    QCheckBox *chkActivateLog;
    QLineEdit *txtCommand;
    QPushButton *cmdAddCommand;
    QPushButton *cmdRemove;
    QTreeWidget *lvwCommands;
    QTreeWidget *lvwInAccount;
    QTreeWidget *lvwOutAccount;
    QCheckBox *chkDisabled;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isNew() const { return m_serviceId.trimmed().isEmpty(); }
    void Form_Load();
    void populate_data();
    void LoadAccounts();
    void Mark_Accounts(const QList<qint32> &links);
    void LockRegisteredFields(bool registered);
    bool IsRegistered() const;
    KeywordProcessorForm readForm() const;
    static QString unregisteredQuestion();

    void cmdAddCommand_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowse_Click();
    void cmdRegister_Click();
    void cmdUnregister_Click();
    void lvwOutAccount_ItemCheck(QTreeWidgetItem *item);

    ConsoleRefresh &m_console;
    std::unique_ptr<KeywordProcessorRepository> m_repository;
    PluginRegistration m_plugins;
    QString m_serviceId;
    QString m_LoadedName;
    QString m_LoadedType;
    int m_LoadedDisabled = 0;
    QString m_OwnerProcessorName;
    bool m_ForceDisable = false;
    bool m_loadComplete = true;
    bool m_loaded = false;
};
