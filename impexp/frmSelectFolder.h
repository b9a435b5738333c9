#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace impexp {

// The import target picker: a tree of the folders and groups the user may
// import into. The caller reads the public fields after it has closed.
class frmSelectFolder : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectFolder(QWidget *parent = nullptr);

    bool selected = false; // true only after OK
    QString SelectedNodeKey;
    QString SelectedNodeText;

private:
    void Load_Folders();
    void choose(QTreeWidgetItem *item);

    QLabel *lblCaption;
    QTreeWidget *tvwFolders;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

} // namespace impexp
