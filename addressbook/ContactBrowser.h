#pragma once

#include "addressbook/AddressBookContext.h"
#include "addressbook/AddressBookData.h"
#include "addressbook/AddressBookNode.h"
#include "addressbook/RecipientPickerModel.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"

#include <QList>
#include <QObject>
#include <QString>

class QIcon;
class QProgressBar;
class QTableView;
class QTreeWidget;

// The folder tree and the contact grid that both address-book windows show:
// the tree built from the tables, the grid listing the current node in the
// background with the bar counting up to the rows the count commands expect.
class ContactBrowser : public QObject
{
    Q_OBJECT

public:
    // The picture of a row or chosen entry: groups and ERP contacts carry
    // their node's picture.
    static QIcon entryIcon(RecipientEntry::Kind kind);

    // `module` names the window in error blocks.
    ContactBrowser(QTreeWidget &tree, QTableView &grid, QProgressBar &bar, const AddressBookContext &context,
                   AddressBookData &data, const RecipientPickerModel &picker, const QString &module,
                   QObject *parent = nullptr);

    // Builds the tree and lists the node of `selectKey`, or the root when
    // that node is gone.
    void loadTree(const QString &selectKey = QString());
    AddressBookNode currentNode() const;
    QString currentNodeText() const;
    // The node's entries as listed, and those of the selected rows, in row order.
    QList<RecipientEntry> entries() const;
    QList<RecipientEntry> selectedEntries() const;
    const RowSetModel &rows() const { return m_rows; }
    bool isListing() const { return m_listing.isRunning(); }
    // For tests: waits for the running listing and delivers its rows.
    void waitForListing() { m_listing.runSynchronously(); }

signals:
    void nodeChanged();
    void rowSelectionChanged();
    void rowActivated(); // a double click on a row

private:
    void list(const AddressBookNode &node);
    RecipientEntry entryAt(int row) const;

    QTreeWidget &m_tree;
    QTableView &m_grid;
    QProgressBar &m_bar;
    AddressBookContext m_context;
    AddressBookData &m_data;
    const RecipientPickerModel &m_picker;
    RowSetModel m_rows;
    GridListing m_listing;
    QString m_module;
};
