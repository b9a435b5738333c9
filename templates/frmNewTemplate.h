#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace templates {

// The template editor: a new template, an existing one, or an existing one
// read-only for a user without rights. The caller sets the public fields,
// runs it modally and reads the result fields, which stay "" unless a save
// succeeded. A failed save keeps the dialog open with what was typed.
class frmNewTemplate : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewTemplate(QWidget *parent = nullptr);

    // Set before showing.
    qint32 Mode = 0; // 0 new, 1 existing
    qint32 ID = 0;
    qint32 Folder_id = 0;

    // Read after closing.
    QString mTemplateId;
    QString mTemplateName;
    QString mTemplateText;
    QString mTemplateFolderId;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void Populate_Data();
    bool Data_Is_Valid();
    bool Save_Data();
    void cmdSave_Click();
    void txtTemplateText_Change();

    bool m_loaded = false;
    bool m_populating = false;
    QGroupBox *fraDetails;
    QLineEdit *txtTemplateName;
    QPlainTextEdit *txtTemplateText;
    QLabel *lblChars;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;
};

} // namespace templates
