#pragma once

#include "templates/TemplateListRules.h"

#include <QDialog>
#include <QHash>
#include <QPersistentModelIndex>
#include <QString>

class DbResultSet;
class GridListing;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class RowSetModel;
struct ErrorRecord;

namespace templates {

// The template list: the folder tree on the left, the templates of the
// current folder on the right, fetched in the background. Management mode
// manages folders and templates (administrators only); Selection mode adds
// Select, which hands the chosen text to the component's SelectedTemplate.
// Mode and rights come from the component's state when the window is made.
class frmTemplateList : public QDialog
{
    Q_OBJECT

public:
    explicit frmTemplateList(QWidget *parent = nullptr, QWidget *centreOn = nullptr);
    ~frmTemplateList() override;

    QString currentFolderKey() const { return mCurrentFolderKey; }
    bool treeHasFocus() const { return mTreeHasFocus; }
    TemplateListRules::SortState sortState() const { return m_sort; }

    // The record commands, as the toolbar, menu and keys start them.
    void ShowTemplateMenu();
    void NewTemplate();
    void mnuTemplateFolderContext_Click();
    void TemplateProperties();
    void DeleteSelectedItems();
    void Load_Templates();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Load_TreeView();
    void rowsArrived(const DbResultSet &rows);
    void rstTemplates_FetchComplete();
    void listingFailed(const ErrorRecord &error);
    void vsfTemplates_Sort(int column);
    void showSortIndicator();
    void txtFind_Change();
    void cmdSelect_Click();
    void tlbMain_ButtonClick(const QString &key);
    void tvwTemplateFolders_NodeClick(QTreeWidgetItem *node);

    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text, bool root);
    QList<int> selectedRows() const;
    int column(const char *key) const;
    QString cell(int row, const char *key) const;
    void selectRow(int row);

    bool m_management = false;
    QString mCurrentFolderKey;
    bool mTreeHasFocus = false;
    TemplateListRules::SortState m_sort;
    bool m_selectFirst = false;
    QPersistentModelIndex m_autoSelected;
    bool m_menuFromTree = false;
    bool m_fillingTree = false;
    QHash<QString, QTreeWidgetItem *> m_nodes;

    GridListing *m_listing;
    RowSetModel *m_model;
    QWidget *clbMainBar;
    QToolBar *tlbMain;
    QToolButton *m_new;
    QAction *m_delete;
    QMenu *mnuTemplateContext;
    QAction *mnuSharedTemplateContext;
    QAction *mnuTemplateFolderContext;
    QSplitter *picSlider;
    QTreeWidget *tvwTemplateFolders;
    QLabel *Label2;
    QLineEdit *txtFind;
    QTableView *vsfTemplates;
    QPushButton *cmdSelect = nullptr;
};

} // namespace templates
