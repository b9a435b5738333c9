#include "addressbook/frmAddressBook.h"

#include "addressbook/ContactBrowser.h"
#include "addressbook/ContactRules.h"
#include "addressbook/frmContact.h"
#include "addressbook/frmSelectRecipients.h"
#include "platform/sink/MessageSink.h"

#include <QAction>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Module = QStringLiteral("frmAddressBook");

bool allOf(const QList<RecipientEntry> &entries, std::initializer_list<RecipientEntry::Kind> kinds)
{
    return std::all_of(entries.cbegin(), entries.cend(), [&](const RecipientEntry &e) {
        return std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end();
    });
}

QList<qint32> idsOf(const QList<RecipientEntry> &entries, RecipientEntry::Kind kind)
{
    QList<qint32> ids;
    for (const RecipientEntry &e : entries) {
        if (e.kind == kind)
            ids << e.id.toInt();
    }
    return ids;
}

} // namespace

frmAddressBook::frmAddressBook(const AddressBookContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(context), m_picker(RecipientPickerModel::Mode::Recipients, false)
{
    setObjectName(Module);
    setWindowTitle(QStringLiteral("Address Book"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (!m_db.open(m_context.connectionString))
        throw ErrorException(qint32(0x80004005), m_db.lastError(), Module);
    m_data = std::make_unique<AddressBookData>(m_db, m_context.dbType);

    tvwAddressBook = new QTreeWidget(this);
    tvwAddressBook->setObjectName(QStringLiteral("tvwAddressBook"));
    tvwAddressBook->setContextMenuPolicy(Qt::CustomContextMenu);
    vsfContacts = new QTableView(this);
    vsfContacts->setObjectName(QStringLiteral("vsfContacts"));
    vsfContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    pgrLoad = new QProgressBar(this);
    pgrLoad->setObjectName(QStringLiteral("pgrLoad"));
    mnuContext = new QMenu(this);
    mnuContext->setObjectName(QStringLiteral("mnuContext"));

    auto *buttons = new QVBoxLayout;
    const auto addCommand = [&](const char *name, const QString &text, void (frmAddressBook::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        mnuContext->addAction(action);
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [action, button] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        m_commands << action;
    };
    addCommand("cmdNewContact", QStringLiteral("New &Contact..."), &frmAddressBook::cmdNewContact_Click);
    addCommand("cmdEdit", QStringLiteral("&Edit..."), &frmAddressBook::cmdEdit_Click);
    addCommand("cmdDelete", QStringLiteral("&Delete"), &frmAddressBook::cmdDelete_Click);
    mnuContext->addSeparator();
    buttons->addSpacing(12);
    addCommand("cmdNewFolder", QStringLiteral("New &Folder..."), &frmAddressBook::cmdNewFolder_Click);
    addCommand("cmdNewMappedFolder", QStringLiteral("New &Mapped Folder..."), &frmAddressBook::cmdNewMappedFolder_Click);
    addCommand("cmdNewGroup", QStringLiteral("New &Group..."), &frmAddressBook::cmdNewGroup_Click);
    addCommand("cmdAddMembers", QStringLiteral("Add &Members..."), &frmAddressBook::cmdAddMembers_Click);
    addCommand("cmdRemoveMembers", QStringLiteral("Remove Mem&bers"), &frmAddressBook::cmdRemoveMembers_Click);
    mnuContext->addSeparator();
    buttons->addSpacing(12);
    addCommand("cmdRename", QStringLiteral("&Rename..."), &frmAddressBook::cmdRename_Click);
    buttons->addStretch();
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    buttons->addWidget(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(vsfContacts, 1);
    gridLayout->addWidget(pgrLoad);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(tvwAddressBook);
    splitter->addWidget(grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(960, 560);
    splitter->setSizes({280, 520});

    m_browser = new ContactBrowser(*tvwAddressBook, *vsfContacts, *pgrLoad, m_context, *m_data, m_picker, Module, this);
    connect(m_browser, &ContactBrowser::nodeChanged, this, &frmAddressBook::updateCommands);
    connect(m_browser, &ContactBrowser::rowSelectionChanged, this, &frmAddressBook::updateCommands);
    connect(m_browser, &ContactBrowser::rowActivated, this, [this] {
        if (QAction *edit = command(QStringLiteral("cmdEdit")); edit->isEnabled())
            edit->trigger();
    });
    const auto popup = [this](QWidget *view, const QPoint &at) {
        updateCommands();
        mnuContext->popup(view->mapToGlobal(at));
    };
    connect(tvwAddressBook, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup(tvwAddressBook, at); });
    connect(vsfContacts, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup(vsfContacts->viewport(), at); });
    m_browser->loadTree();
}

// The browser goes first: the views' signals during their own destruction
// must not reach it once the data it reads is gone.
frmAddressBook::~frmAddressBook()
{
    delete m_browser;
}

QAction *frmAddressBook::command(const QString &name) const
{
    for (QAction *action : m_commands) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void frmAddressBook::updateCommands()
{
    const AddressBookNode node = m_browser->currentNode();
    const QList<RecipientEntry> rows = m_browser->selectedEntries();
    const bool shared = node.holdsSharedEntries();
    const bool group = node.kind == AddressBookNode::Kind::Group;
    const bool folderOrGroup = node.kind == AddressBookNode::Kind::SharedFolder
                               || node.kind == AddressBookNode::Kind::MappedFolder || group;
    const bool sharedRows = shared && !rows.isEmpty()
                            && allOf(rows, {RecipientEntry::Kind::SharedContact, RecipientEntry::Kind::SharedGroup});
    const auto enable = [this](const char *name, bool on) { command(QString::fromLatin1(name))->setEnabled(on); };
    enable("cmdNewContact", shared);
    enable("cmdEdit", shared && rows.size() == 1 && rows.first().kind == RecipientEntry::Kind::SharedContact);
    enable("cmdDelete", sharedRows || folderOrGroup);
    enable("cmdNewFolder", true);
    enable("cmdNewMappedFolder", true);
    enable("cmdNewGroup", shared);
    enable("cmdAddMembers", group);
    enable("cmdRemoveMembers", group && !rows.isEmpty());
    enable("cmdRename", node.kind == AddressBookNode::Kind::SharedFolder || group);
}

template <typename F> void frmAddressBook::run(const char *sub, F body)
{
    try {
        body();
    } catch (...) {
        m_context.logError(QString::fromLatin1(sub), Module, true);
    }
    try {
        reload();
    } catch (...) {
        m_context.logError(QStringLiteral("LoadTreeView"), Module, true);
    }
}

void frmAddressBook::reload()
{
    m_browser->loadTree(m_browser->currentNode().key());
}

std::optional<QString> frmAddressBook::askName(const QString &title, const QString &label, const QString &text)
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    if (const std::optional<QString> failure = ContactRules::checkName(name)) {
        MessageSink::instance().show(*failure, MessageSink::Exclamation);
        return std::nullopt;
    }
    return name.trimmed();
}

void frmAddressBook::cmdNewContact_Click()
{
    run("cmdNewContact_Click", [this] {
        frmContact editor(m_context, *m_data, m_browser->currentNode().id, 0, this);
        editor.exec();
    });
}

void frmAddressBook::cmdEdit_Click()
{
    run("cmdEdit_Click", [this] {
        const QList<qint32> ids = idsOf(m_browser->selectedEntries(), RecipientEntry::Kind::SharedContact);
        if (ids.size() != 1)
            return;
        frmContact editor(m_context, *m_data, m_browser->currentNode().id, ids.first(), this);
        editor.exec();
    });
}

void frmAddressBook::cmdDelete_Click()
{
    run("cmdDelete_Click", [this] {
        const AddressBookNode node = m_browser->currentNode();
        const QList<RecipientEntry> rows = m_browser->selectedEntries();
        if (node.holdsSharedEntries() && !rows.isEmpty()) {
            m_data->deleteEntries(rows);
            return;
        }
        if (node.kind == AddressBookNode::Kind::Group) {
            m_data->deleteGroups({node.id});
            return;
        }
        if (node.kind != AddressBookNode::Kind::SharedFolder && node.kind != AddressBookNode::Kind::MappedFolder)
            return;
        switch (m_data->deleteFolder(node.id)) {
        case AddressBookData::FolderDeletion::HoldsEntries:
            MessageSink::instance().show(FolderNotEmpty, MessageSink::Exclamation);
            break;
        case AddressBookData::FolderDeletion::CategoryStillNeeded:
            MessageSink::instance().show(CategoryStillNeeded, MessageSink::Exclamation);
            break;
        default: break;
        }
    });
}

void frmAddressBook::cmdNewFolder_Click()
{
    run("cmdNewFolder_Click", [this] {
        if (const std::optional<QString> name = askName(QStringLiteral("New Folder"), QStringLiteral("Folder name:")))
            m_data->insertFolder(*name);
    });
}

void frmAddressBook::cmdNewMappedFolder_Click()
{
    run("cmdNewMappedFolder_Click", [this] {
        const QList<AddressBookData::Category> categories = m_data->unmappedCategories();
        if (categories.isEmpty()) {
            MessageSink::instance().show(EveryCategoryMapped, MessageSink::Information);
            return;
        }
        QStringList items;
        for (const AddressBookData::Category &c : categories)
            items << (c.description.trimmed().isEmpty() ? c.category : c.category + QStringLiteral(" - ") + c.description);
        bool ok = false;
        const QString item = QInputDialog::getItem(this, QStringLiteral("New Mapped Folder"),
                                                   QStringLiteral("Contact category:"), items, 0, false, &ok);
        if (ok && items.contains(item))
            m_data->insertMappedFolder(categories.at(items.indexOf(item)).category);
    });
}

void frmAddressBook::cmdNewGroup_Click()
{
    run("cmdNewGroup_Click", [this] {
        const AddressBookNode node = m_browser->currentNode();
        if (!node.holdsSharedEntries())
            return;
        if (const std::optional<QString> name = askName(QStringLiteral("New Group"), QStringLiteral("Group name:")))
            m_data->insertGroup(*name, node.id);
    });
}

void frmAddressBook::cmdAddMembers_Click()
{
    run("cmdAddMembers_Click", [this] {
        const AddressBookNode node = m_browser->currentNode();
        if (node.kind != AddressBookNode::Kind::Group)
            return;
        frmSelectRecipients picker(m_context, RecipientPickerModel::Mode::Members, false, false, this);
        if (picker.exec() == QDialog::Accepted)
            m_data->addMembers(node.id, picker.chosen());
    });
}

void frmAddressBook::cmdRemoveMembers_Click()
{
    run("cmdRemoveMembers_Click", [this] {
        const AddressBookNode node = m_browser->currentNode();
        if (node.kind == AddressBookNode::Kind::Group)
            m_data->removeMembers(node.id, m_browser->selectedEntries());
    });
}

void frmAddressBook::cmdRename_Click()
{
    run("cmdRename_Click", [this] {
        const AddressBookNode node = m_browser->currentNode();
        const bool folder = node.kind == AddressBookNode::Kind::SharedFolder;
        if (!folder && node.kind != AddressBookNode::Kind::Group)
            return;
        const std::optional<QString> name =
            askName(QStringLiteral("Rename"), QStringLiteral("New name:"), m_browser->currentNodeText());
        if (!name)
            return;
        if (folder)
            m_data->renameFolder(node.id, *name);
        else
            m_data->renameGroup(node.id, *name);
    });
}
