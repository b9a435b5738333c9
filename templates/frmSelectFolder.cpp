#include "templates/frmSelectFolder.h"

#include "platform/sink/MessageSink.h"
#include "templates/EditorValidation.h"
#include "templates/ReadOnlyLook.h"
#include "templates/TemplateRepository.h"
#include "templates/TemplateText.h"
#include "templates/TemplatesContext.h"
#include "util/TextReaders.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace templates {

namespace {

TemplatesContext &context()
{
    return TemplatesContext::current();
}

} // namespace

frmSelectFolder::frmSelectFolder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectFolder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("New Folder"));
    setFixedSize(pixels(4680), pixels(1425));

    txtFolderName = new QLineEdit(this);
    txtFolderName->setObjectName(QStringLiteral("txtFolderName"));
    txtFolderName->setMaxLength(TemplateText::MaxNameLength);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);

    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Folder Name"), this));
    name->addWidget(txtFolderName, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSelectFolder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmSelectFolder::Form_Load()
{
    if (Mode == 0) {
        setWindowTitle(QStringLiteral("New Template Folder"));
        return;
    }
    const bool admin = context().isAdmin();
    setWindowTitle(admin ? QStringLiteral("Modify Template Folder") : QStringLiteral("Modify Template Folder (Read Only)"));
    if (!admin) {
        showReadOnly(*txtFolderName);
        cmdOK->hide();
    }
    Populate_Data();
}

void frmSelectFolder::Populate_Data()
{
    trapped(QStringLiteral("Template:Error ocurred while loading Template Folder details.Sub:Populate_Data()"), true,
            [this] {
                const DbResultSet row = context().commands().SelectFolder(ID);
                // As stored: trailing blanks show, and a save trims them.
                txtFolderName->setText(TemplateRepository::requiredValue(row, "NAME").toString());
                ParentFolderId = TemplateRepository::requiredValue(row, "PARENTFOLDERID").toInt();
            });
}

bool frmSelectFolder::Validate_Data()
{
    bool valid = false;
    trapped(QStringLiteral("Template:Error occurred while validating data. Sub:Validate_Data()"), true, [this, &valid] {
        TemplateRepository &commands = context().commands();
        const auto failure = EditorValidation::validateFolder(txtFolderName->text(), [&](const QString &name) {
            return Mode == 0 ? commands.FolderNameUsed(name) : commands.FolderNameUsedByOther(name, ID);
        });
        if (!failure) {
            valid = true;
            return;
        }
        context().showMessage(failure->message, MessageSink::Exclamation);
        if (failure->focus == EditorValidation::Focus::Name)
            txtFolderName->setFocus();
    });
    return valid;
}

bool frmSelectFolder::Save_data()
{
    return trapped(QStringLiteral("Template:Error occurred while saving data. Sub:Save_data()"), true, [this] {
        const QString name = TextReaders::trimBlanks(txtFolderName->text());
        TemplateRepository &commands = context().commands();
        QString id;
        if (Mode == 0)
            id = QString::number(commands.InsertFolder(name, ParentFolderId));
        else
            commands.UpdateFolder(name, ID);
        // Only a save that went through fills the results.
        mFolderID = id;
        mFolderName = name;
        mParentFolderID = QString::number(ParentFolderId);
    });
}

void frmSelectFolder::cmdOK_Click()
{
    if (Validate_Data() && Save_data())
        accept();
}

} // namespace templates
