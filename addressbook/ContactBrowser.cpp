#include "addressbook/ContactBrowser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int KeyRole = Qt::UserRole;

QIcon nodeIcon(AddressBookNode::Kind kind)
{
    QStyle *style = QApplication::style();
    switch (kind) {
    case AddressBookNode::Kind::Root: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case AddressBookNode::Kind::MappedFolder: return style->standardIcon(QStyle::SP_DirLinkIcon);
    case AddressBookNode::Kind::Group: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return style->standardIcon(QStyle::SP_DirIcon);
    }
}

QList<RowSetModel::Column> gridColumns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("CONTACTTYPE"), AddressBookData::ContactTypeField, QString(), true, 0, {}},
        {QStringLiteral("ID"), AddressBookData::IdField, QString(), true, 0, {}},
        {QStringLiteral("NAME"), AddressBookData::NameField, QStringLiteral("Name"), false, 0, left},
        {QStringLiteral("MOBILENO"), AddressBookData::MobileField, QStringLiteral("Mobile No"), false, 0, left},
    };
}

// Puts the row's picture in front of its name.
class EntryIconDelegate : public QStyledItemDelegate
{
public:
    EntryIconDelegate(int nameColumn, QObject *parent) : QStyledItemDelegate(parent), m_nameColumn(nameColumn) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != m_nameColumn)
            return;
        const QVariantList fields{QString(), QString(), QString(), index.data(RowSetModel::RowIconRole), QString(),
                                  QString(), QString(), QString()};
        const QIcon icon = ContactBrowser::entryIcon(AddressBookData::entryOf(fields).kind);
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    int m_nameColumn;
};

} // namespace

QIcon ContactBrowser::entryIcon(RecipientEntry::Kind kind)
{
    switch (kind) {
    case RecipientEntry::Kind::SharedGroup: return nodeIcon(AddressBookNode::Kind::Group);
    case RecipientEntry::Kind::ErpContact: return nodeIcon(AddressBookNode::Kind::MappedFolder);
    case RecipientEntry::Kind::SharedContact: return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    default: return QIcon();
    }
}

ContactBrowser::ContactBrowser(QTreeWidget &tree, QTableView &grid, QProgressBar &bar,
                               const AddressBookContext &context, AddressBookData &data,
                               const RecipientPickerModel &picker, const QString &module, QObject *parent)
    : QObject(parent), m_tree(tree), m_grid(grid), m_bar(bar), m_context(context), m_data(data), m_picker(picker),
      m_module(module)
{
    m_tree.setHeaderHidden(true);
    m_tree.setSelectionMode(QAbstractItemView::SingleSelection);

    m_rows.setColumns(gridColumns());
    m_rows.setIconField(AddressBookData::ContactTypeField);
    m_grid.setModel(&m_rows);
    m_grid.setItemDelegate(new EntryIconDelegate(m_rows.columnOf(QStringLiteral("NAME")), &m_grid));
    m_grid.verticalHeader()->setDefaultSectionSize(m_grid.fontMetrics().height() + 8);
    m_grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid.verticalHeader()->hide();
    m_grid.horizontalHeader()->setStretchLastSection(false);
    m_grid.setWordWrap(false);
    for (int c = 0; c < m_rows.columnCount(); ++c)
        m_grid.setColumnHidden(c, m_rows.isHidden(c));
    m_grid.horizontalHeader()->setSectionResizeMode(m_rows.columnOf(QStringLiteral("NAME")), QHeaderView::Stretch);
    m_grid.setColumnWidth(m_rows.columnOf(QStringLiteral("MOBILENO")), 140);
    m_bar.setRange(0, 0);
    m_bar.hide();

    connect(&m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        try {
            if (item)
                list(AddressBookNode::fromKey(item->data(0, KeyRole).toString()));
            emit nodeChanged();
        } catch (...) {
            m_context.logError(QStringLiteral("tvwFolders_NodeClick"), m_module, true);
        }
    });
    connect(m_grid.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit rowSelectionChanged(); });
    connect(&m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated();
    });
    connect(&m_listing, &GridListing::rowsArrived, this, [this](const DbResultSet &rows) { m_rows.appendRows(rows); });
    connect(&m_listing, &GridListing::progress, this, [this](qint64 fetched) { m_bar.setValue(int(fetched)); });
    connect(&m_listing, &GridListing::finished, this, [this] { m_bar.hide(); });
    connect(&m_listing, &GridListing::failed, this, [this](const ErrorRecord &error) {
        m_bar.hide();
        m_context.logError(error, QStringLiteral("LoadContacts"), m_module, true);
    });
}

void ContactBrowser::loadTree(const QString &selectKey)
{
    QList<qint32> strays;
    const QList<RecipientPickerModel::Node> nodes = m_picker.treeNodes(m_data.folders(), m_data.groups(), &strays);
    for (const qint32 id : strays)
        m_context.log(QStringLiteral("Group %1 names a folder that is not in the tree; it is shown under %2.")
                          .arg(id)
                          .arg(QString::fromLatin1(AddressBookNode::RootText)));

    const QSignalBlocker block(&m_tree);
    m_tree.clear();
    QHash<QString, QTreeWidgetItem *> items;
    for (const RecipientPickerModel::Node &node : nodes) {
        QTreeWidgetItem *parent = items.value(node.parentKey);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&m_tree);
        item->setText(0, node.text);
        item->setData(0, KeyRole, node.key);
        item->setIcon(0, nodeIcon(AddressBookNode::fromKey(node.key).kind));
        items.insert(node.key, item);
    }
    m_tree.expandAll();
    QTreeWidgetItem *selected = items.value(selectKey, items.value(QString::fromLatin1(AddressBookNode::RootKey)));
    m_tree.setCurrentItem(selected);
    list(currentNode());
    emit nodeChanged();
}

AddressBookNode ContactBrowser::currentNode() const
{
    const QTreeWidgetItem *item = m_tree.currentItem();
    return item ? AddressBookNode::fromKey(item->data(0, KeyRole).toString()) : AddressBookNode();
}

QString ContactBrowser::currentNodeText() const
{
    const QTreeWidgetItem *item = m_tree.currentItem();
    return item ? item->text(0) : QString();
}

void ContactBrowser::list(const AddressBookNode &node)
{
    m_listing.cancel();
    m_rows.clear();
    m_bar.hide();
    const QString sql = AddressBookData::entrySql(node, m_context.dbType, m_picker.filter());
    if (sql.isEmpty())
        return;
    const qint64 expected = m_data.expectedCount(node);
    m_listing.setMaximum(expected);
    if (expected > 0) {
        m_bar.setRange(0, int(expected));
        m_bar.setValue(0);
        m_bar.show();
    }
    m_listing.start(m_context.connectionString, sql, AddressBookData::entryValues(node, m_picker.filter()));
}

RecipientEntry ContactBrowser::entryAt(int row) const
{
    QVariantList fields;
    for (int f = 0; f < AddressBookData::EntryFieldCount; ++f)
        fields << m_rows.fieldValue(row, f);
    return AddressBookData::entryOf(fields);
}

QList<RecipientEntry> ContactBrowser::entries() const
{
    QList<RecipientEntry> result;
    for (int row = 0; row < m_rows.rowCount(); ++row)
        result << entryAt(row);
    return result;
}

QList<RecipientEntry> ContactBrowser::selectedEntries() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid.selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<RecipientEntry> result;
    for (const int row : rows)
        result << entryAt(row);
    return result;
}
