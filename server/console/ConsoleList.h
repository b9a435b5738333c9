#pragma once

#include "platform/db/DbResultSet.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <Qt>

#include <functional>
#include <optional>

class IBaseData;
class QTreeWidget;
class QTreeWidgetItem;

// The console's item list lvwGeneral: its columns per node type, the
// fillers that read the records into it, sorting by header clicks and the
// list's own events. Items compare by their shown text; each carries its
// node key and tag in item data. Every filler and handler traps its own
// errors and writes the error block to the server log.
class ConsoleList : public QObject
{
    Q_OBJECT

public:
    // What the list asks of the console window.
    struct Hooks {
        std::function<void(const QString &key)> setToolbarOptions;
        // Selects the tree node without its click; throws ErrorException
        // when the tree has no node with that key.
        std::function<void(const QString &key)> selectTreeNode;
        std::function<void(const QString &type, const QString &id)> editRecord;
        std::function<qint16(const QString &type, const QString &id)> deleteRecord;
        std::function<void()> showContextMenu;
        // The window's item-clicked mark, shared with the grid.
        bool *itemClickedMark = nullptr;
    };

    // Item data (column 0) and header item data (per column).
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;
    static constexpr int HeaderTagRole = Qt::UserRole;
    static constexpr int HeaderImageRole = Qt::UserRole + 1; // 0 none, 1 ascending, 2 descending

    ConsoleList(QTreeWidget &lvwGeneral, Hooks hooks, QObject *parent = nullptr);

    // The node types shown in this list rather than in the grid.
    static bool isListType(const QString &nodeType);

    // Columns for the node type, then its filler. Takes any node type the
    // grid does not: one without a list (and a module node without an id)
    // leaves the list without columns and items. Drawing lock, pane switch
    // and pointer belong to the window.
    void Load_ListView(const QString &nodeType, const QString &nodeId);

    void ListUser();
    void ListAccounts();
    void ListService();
    void ListRules();
    void ListMesssageProcessor();
    void ListJobs();
    void ListContactCategories();
    void ListEvents();
    void ListEventsModuleWise(qint32 moduleCode);
    // An event code when CurrentNodeType is "RE", a task code for "RT".
    void ListEventTasks(const QVariant &id);

    // lvwGeneral's events, connected by the constructor.
    void lvwGeneral_ColumnClick(int column);
    void lvwGeneral_ItemClick(QTreeWidgetItem *item);
    void lvwGeneral_GotFocus();
    void lvwGeneral_DblClick();
    void lvwGeneral_KeyDown(int key, Qt::KeyboardModifiers shift);
    void lvwGeneral_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);

    static QString itemKey(const QTreeWidgetItem &item);
    static QString itemTag(const QTreeWidgetItem &item);
    QTreeWidgetItem *itemByKey(const QString &key) const;
    QTreeWidgetItem *selectedItem() const;
    int headerImage(int column) const;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <class Body>
    void trapped(const QString &errorText, Body &&body);
    template <class Read, class AddRow>
    void listRows(const QString &errorText, Read &&read, AddRow &&addRow, int sortColumn = 0, int markedColumn = 0);

    IBaseData &data() const;
    // The rows of a read; none (a closed connection) empties the list and fails.
    DbResultSet rowsOf(std::optional<DbResultSet> rows);
    void addItem(const QString &key, const QStringList &texts, const QString &tag = QString());
    void addEvent(const DbResultSet &row);
    void finishList(int sortColumn, int markedColumn);
    void clickItem(QTreeWidgetItem &item);
    void clearHeaderImages();
    void setHeaderImage(int column, int image);
    void applySort();
    bool &mark();

    QTreeWidget &m_list;
    Hooks m_hooks;
    bool m_ownMark = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
