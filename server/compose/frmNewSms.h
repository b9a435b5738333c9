#pragma once

#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/db/DbConnection.h"
#include "server/compose/ComposerRecipient.h"
#include "server/console/ConsoleGrid.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The message composer: a connection, recipients from the shared address
// book or typed, a text, and Send, which queues one row per piece and
// recipient. Loads when it is first shown (or by Form_Load); a user without
// a sending connection gets a box and no window.
class frmNewSms : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString SendTo READ SendTo WRITE setSendTo)

public:
    explicit frmNewSms(QWidget *parent = nullptr);
    ~frmNewSms() override;

    QString SendTo() const { return m_sendTo; }
    void setSendTo(const QString &sendTo) { m_sendTo = sendTo; }

    // False when the window must not be shown (no sending connection).
    bool Form_Load();
    int exec() override;

    // Field 0-5 of the cache entry at a 1-based list position.
    QString GetAccountInfo(int position, int field);
    int NextRecipientNumber() { return ++m_recipientCounter; }
    void FillTonList();
    void FillNpiList();

    // The current limit of txtMessage.
    int maxChars() const { return m_limit; }
    int unicodeFlag() const { return m_unicodeFlag; }
    QString loadedNodeKey() const { return m_loadedKey; }
    int contactLoads() const { return m_contactLoads; }
    const RowSetModel &contacts() const { return *m_model; }
    // For tests: waits for the grid's listing and delivers its rows.
    void waitForContacts() { m_listing.runSynchronously(); }

    // Step 1.
    QComboBox *cboAccount = nullptr;
    QLineEdit *txtSenderAddress = nullptr;
    QCheckBox *chkLongMessage = nullptr;
    QLabel *lblDate = nullptr;
    QCheckBox *FromDate = nullptr;
    QDateEdit *FromDateValue = nullptr;
    QTimeEdit *FromTime = nullptr;
    QCheckBox *chkFlash = nullptr;
    QCheckBox *chkCountryCode = nullptr;
    QCheckBox *chkUnicode = nullptr;
    QCheckBox *chkDeliveryAckReqd = nullptr;
    QComboBox *cboDestTON = nullptr;
    QComboBox *cboDestNPI = nullptr;
    // Step 2.
    QTreeWidget *tvwContacts = nullptr;
    QLineEdit *txtFind = nullptr;
    QPushButton *cmdFind = nullptr;
    QTableView *vsfFrom = nullptr;
    QLineEdit *txtMobileNumber = nullptr;
    QPushButton *cmdAdd = nullptr;
    QTreeWidget *lvwTo = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdSelectAll = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdRemoveAll = nullptr;
    // Step 3.
    QPushButton *cmdLoadTemplates = nullptr;
    QPlainTextEdit *txtMessage = nullptr;
    QLabel *lblmaxChars = nullptr;
    QLabel *lblCurrChars = nullptr;
    QFrame *fraSendStatus = nullptr;
    QLineEdit *txtSendActivity = nullptr;
    QLineEdit *txtSendCurrent = nullptr;
    QLineEdit *txtSendMax = nullptr;
    QProgressBar *pgrSendProgress = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The commands, as their buttons run them.
    void cmdSend_Click();
    void cmdAdd_Click();
    void cmdSelect_Click();
    void cmdSelectAll_Click();
    void cmdRemove_Click();
    void cmdRemoveAll_Click();
    void cmdLoadTemplates_Click();
    void tvwContacts_NodeClick(QTreeWidgetItem *node);
    void lvwTo_ColumnClick(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    using AccountEntry = std::array<QString, 6>;

    void buildWindow();
    void buildRecipientArea(class QGridLayout &layout);
    void connectControls();

    void cboAccount_Click();
    void applyLimit();
    // An option changed; shrinking changes may ask to cut the text.
    void optionChanged(QCheckBox *option, bool shrinks, bool raisedByDetection = false);
    void txtMessage_Change();
    void FromDate_Change();

    void LoadTreeView();
    void LoadContacts();
    void layoutGrid();
    void vsfFrom_HeaderClick(int column);
    void fetchComplete();
    void txtFind_Change();
    void AddRecipientFromGrid(int row);
    void addRowsFromGrid(const QList<int> &rows);
    void addEntry(const ComposerRecipient &entry);
    void removeSelected(const QString &failureText);
    QList<ComposerRecipient> recipients() const;

    void showActivity(const QString &text);
    void showProgress(int done, int total);

    DbConnection m_db;
    QList<AccountEntry> m_accounts;
    QString m_sendTo;
    bool m_loaded = false;
    bool m_activated = false;
    int m_connLength = 160;
    int m_limit = 160;
    int m_unicodeFlag = 0;
    int m_recipientCounter = 0;
    QString m_lastText;
    bool m_inTextChange = false;
    // Cancel answered to a prompt that detection raised: detection waits until
    // the text has needed no Unicode once, so the prompt never loops.
    bool m_detectionHeld = false;

    QString m_loadedKey;
    int m_contactLoads = 0;
    RowSetModel *m_model; // the grid's rows, under the window's ownership
    GridListing m_listing;
    ConsoleGrid::SortState m_sort;
    Qt::SortOrder m_toOrder = Qt::AscendingOrder;
};
