#include "addressbook/frmSelectRecipients.h"

#include "addressbook/ContactBrowser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Module = QStringLiteral("frmSelectRecipients");

template <typename F> void guarded(const AddressBookContext &context, const char *sub, F body)
{
    try {
        body();
    } catch (...) {
        context.logError(QString::fromLatin1(sub), Module, true);
    }
}

} // namespace

frmSelectRecipients::frmSelectRecipients(const AddressBookContext &context, RecipientPickerModel::Mode mode,
                                         bool expandGroups, bool isPOSModule, QWidget *parent)
    : QDialog(parent), m_context(context), m_expandGroups(expandGroups), m_picker(mode, isPOSModule)
{
    setObjectName(Module);
    setWindowTitle(mode == RecipientPickerModel::Mode::Members ? QStringLiteral("Add Members")
                                                                : QStringLiteral("Select Recipients"));
    if (!m_db.open(m_context.connectionString))
        throw ErrorException(qint32(0x80004005), m_db.lastError(), Module);
    m_data = std::make_unique<AddressBookData>(m_db, m_context.dbType);

    tvwFolders = new QTreeWidget(this);
    tvwFolders->setObjectName(QStringLiteral("tvwFolders"));
    vsfContacts = new QTableView(this);
    vsfContacts->setObjectName(QStringLiteral("vsfContacts"));
    pgrLoad = new QProgressBar(this);
    pgrLoad->setObjectName(QStringLiteral("pgrLoad"));
    lvwSelected = new QListWidget(this);
    lvwSelected->setObjectName(QStringLiteral("lvwSelected"));
    lvwSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwSelected->setIconSize(QSize(16, 16));
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdSelect = button("cmdSelect", QStringLiteral("Selec&t ->"));
    cmdRemove = button("cmdRemove", QStringLiteral("Remo&ve"));
    cmdOK = button("cmdOK", QStringLiteral("OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));

    auto *grid = new QVBoxLayout;
    grid->addWidget(vsfContacts, 1);
    grid->addWidget(pgrLoad);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdSelect);
    middle->addWidget(cmdRemove);
    middle->addStretch();
    auto *panes = new QHBoxLayout;
    panes->addWidget(tvwFolders, 3);
    panes->addLayout(grid, 5);
    panes->addLayout(middle);
    panes->addWidget(lvwSelected, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
    resize(980, 520);

    m_browser = new ContactBrowser(*tvwFolders, *vsfContacts, *pgrLoad, m_context, *m_data, m_picker, Module, this);
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectRecipients::cmdSelect_Click);
    connect(m_browser, &ContactBrowser::rowActivated, this, &frmSelectRecipients::cmdSelect_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSelectRecipients::cmdRemove_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectRecipients::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_browser->loadTree();
}

// The browser goes first: the views' signals during their own destruction
// must not reach it once the data it reads is gone.
frmSelectRecipients::~frmSelectRecipients()
{
    delete m_browser;
}

void frmSelectRecipients::cmdSelect_Click()
{
    guarded(m_context, "cmdSelect_Click", [this] {
        if (m_picker.add(m_browser->selectedEntries()) > 0)
            showChosen();
        vsfContacts->setFocus();
    });
}

void frmSelectRecipients::cmdRemove_Click()
{
    guarded(m_context, "cmdRemove_Click", [this] {
        QList<int> rows;
        for (const QListWidgetItem *item : lvwSelected->selectedItems())
            rows << lvwSelected->row(item);
        m_picker.remove(rows);
        showChosen();
    });
}

void frmSelectRecipients::cmdOK_Click()
{
    guarded(m_context, "cmdOK_Click", [this] {
        m_selection = m_picker.selection(m_expandGroups, [this](qint32 groupId) {
            return m_data->entries(AddressBookNode::group(groupId), m_picker.filter());
        });
        accept();
    });
}

void frmSelectRecipients::showChosen()
{
    lvwSelected->clear();
    for (const RecipientEntry &entry : m_picker.chosen()) {
        const QString text = entry.number.isEmpty() ? entry.name : entry.name + QStringLiteral("   ") + entry.number;
        lvwSelected->addItem(new QListWidgetItem(ContactBrowser::entryIcon(entry.kind), text));
    }
}
