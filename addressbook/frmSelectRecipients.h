#pragma once

#include "addressbook/AddressBookContext.h"
#include "addressbook/AddressBookData.h"
#include "addressbook/RecipientPickerModel.h"
#include "platform/db/DbConnection.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class ContactBrowser;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;

// The recipient picker, shown modally: the operator picks contacts and
// groups from the folder tree and its grid into the chosen list; OK hands
// the list over as recipient entries, in order, with groups expanded into
// their members when asked. In members mode it offers contacts only, for a
// group of the management window. Opens its own connection; ErrorException
// when it cannot.
class frmSelectRecipients : public QDialog
{
    Q_OBJECT

public:
    frmSelectRecipients(const AddressBookContext &context, RecipientPickerModel::Mode mode, bool expandGroups,
                        bool isPOSModule, QWidget *parent = nullptr);
    ~frmSelectRecipients() override;

    // The entries OK handed over; empty after Cancel.
    QStringList selection() const { return m_selection; }
    // The chosen list as it stands.
    const QList<RecipientEntry> &chosen() const { return m_picker.chosen(); }
    ContactBrowser &browser() { return *m_browser; }

private:
    void cmdSelect_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    void showChosen();

    AddressBookContext m_context;
    bool m_expandGroups;
    DbConnection m_db;
    std::unique_ptr<AddressBookData> m_data;
    RecipientPickerModel m_picker;
    QStringList m_selection;

    QTreeWidget *tvwFolders;
    QTableView *vsfContacts;
    QProgressBar *pgrLoad;
    QListWidget *lvwSelected;
    QPushButton *cmdSelect;
    QPushButton *cmdRemove;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    ContactBrowser *m_browser = nullptr;
};
