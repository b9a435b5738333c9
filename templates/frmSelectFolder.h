#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace templates {

// The template folder editor: a new folder under a parent, a new name for an
// existing one, or an existing one read-only for a user without rights. The
// caller sets the public fields, runs it modally and reads the result fields,
// which stay "" unless a save succeeded. A failed save keeps the dialog open.
class frmSelectFolder : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectFolder(QWidget *parent = nullptr);

    // Set before showing.
    qint32 Mode = 0; // 0 new, 1 existing
    qint32 ID = 0;
    qint32 ParentFolderId = 0;

    // Read after closing.
    QString mFolderID;
    QString mFolderName;
    QString mParentFolderID;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void Populate_Data();
    bool Validate_Data();
    bool Save_data();
    void cmdOK_Click();

    bool m_loaded = false;
    QLineEdit *txtFolderName;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

} // namespace templates
