#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QPushButton;
class QTreeView;

// The folder picker: a tree of folders from the file system's one root,
// opened at a start folder. SelectedDirectory is the highlighted folder after
// OK, "" after Cancel.
class frmSelectDir : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedDirectory READ SelectedDirectory WRITE setSelectedDirectory)

public:
    // An empty or missing start folder opens the program's current folder.
    explicit frmSelectDir(const QString &startFolder = QString(), QWidget *parent = nullptr);

    QString SelectedDirectory() const { return m_selected; }
    void setSelectedDirectory(const QString &folder) { m_selected = folder; }

    // Highlights a folder as the operator would.
    void highlight(const QString &folder);
    QString openFolder() const { return m_open; }

    QFileSystemModel *folders;
    QTreeView *dirSelect;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    QString m_selected;
    QString m_open;
};
