#pragma once

#include "addressbook/AddressBookContext.h"
#include "addressbook/AddressBookData.h"
#include "addressbook/RecipientPickerModel.h"
#include "platform/db/DbConnection.h"

#include <QWidget>

#include <memory>

class ContactBrowser;
class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;

// The address book's management window, modeless: the folder tree and the
// grid of the selected node, with the commands on contacts, folders and
// groups as buttons and as the context menu of tree and grid. ERP contacts
// are shown, never changed. After each change tree and grid are read again,
// the selected node kept. Opens its own connection; ErrorException when it
// cannot.
class frmAddressBook : public QWidget
{
    Q_OBJECT

public:
    explicit frmAddressBook(const AddressBookContext &context, QWidget *parent = nullptr);
    ~frmAddressBook() override;

    ContactBrowser &browser() { return *m_browser; }
    // The command of a button or menu item, by its cmd name.
    QAction *command(const QString &name) const;

    static inline const QString FolderNotEmpty =
        QStringLiteral("The folder holds contacts or groups and cannot be deleted.");
    static inline const QString CategoryStillNeeded =
        QStringLiteral("Groups still have members of this folder's contact category, which no other folder shows. "
                       "The folder cannot be deleted.");
    static inline const QString EveryCategoryMapped =
        QStringLiteral("Every contact category has its folder already.");

private:
    void updateCommands();
    void reload();
    template <typename F> void run(const char *sub, F body);
    std::optional<QString> askName(const QString &title, const QString &label, const QString &text = QString());

    void cmdNewContact_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdNewFolder_Click();
    void cmdNewMappedFolder_Click();
    void cmdNewGroup_Click();
    void cmdAddMembers_Click();
    void cmdRemoveMembers_Click();
    void cmdRename_Click();

    AddressBookContext m_context;
    DbConnection m_db;
    std::unique_ptr<AddressBookData> m_data;
    RecipientPickerModel m_picker;

    QTreeWidget *tvwAddressBook;
    QTableView *vsfContacts;
    QProgressBar *pgrLoad;
    QMenu *mnuContext;
    QPushButton *cmdClose;
    QList<QAction *> m_commands;
    ContactBrowser *m_browser = nullptr;
};
