#include "templates/frmNewTemplate.h"

#include "platform/sink/MessageSink.h"
#include "templates/EditorValidation.h"
#include "templates/ReadOnlyLook.h"
#include "templates/TemplateRepository.h"
#include "templates/TemplateText.h"
#include "templates/TemplatesContext.h"
#include "util/TextReaders.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace templates {

namespace {

TemplatesContext &context()
{
    return TemplatesContext::current();
}

} // namespace

frmNewTemplate::frmNewTemplate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTemplate"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pixels(7545), pixels(3300));

    fraDetails = new QGroupBox(QStringLiteral(" Template Details "), this);
    fraDetails->setObjectName(QStringLiteral("fraDetails"));
    txtTemplateName = new QLineEdit(fraDetails);
    txtTemplateName->setObjectName(QStringLiteral("txtTemplateName"));
    txtTemplateName->setMaxLength(TemplateText::MaxNameLength);
    txtTemplateText = new QPlainTextEdit(fraDetails);
    txtTemplateText->setObjectName(QStringLiteral("txtTemplateText"));
    txtTemplateText->setTabChangesFocus(true);
    lblChars = new QLabel(fraDetails);
    lblChars->setObjectName(QStringLiteral("lblChars"));

    auto *grid = new QGridLayout(fraDetails);
    grid->addWidget(new QLabel(QStringLiteral("Name"), fraDetails), 0, 0);
    grid->addWidget(txtTemplateName, 0, 1);
    auto *textLabels = new QVBoxLayout;
    textLabels->addWidget(new QLabel(QStringLiteral("Text"), fraDetails));
    textLabels->addWidget(lblChars);
    textLabels->addStretch();
    grid->addLayout(textLabels, 1, 0);
    grid->addWidget(txtTemplateText, 1, 1);

    cmdSave = new QPushButton(QStringLiteral("&OK"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdSave->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdSave, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraDetails);
    layout->addWidget(buttons);

    // The dialog's own handlers, not the button box's roles: OK closes only
    // after a save.
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtTemplateText, &QPlainTextEdit::textChanged, this, [this] { txtTemplateText_Change(); });
}

void frmNewTemplate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmNewTemplate::Form_Load()
{
    if (Mode == 0) {
        setWindowTitle(QStringLiteral("New Template"));
        ID = 0;
        lblChars->setText(TemplateText::countLabel(0, false));
        return;
    }
    const bool admin = context().isAdmin();
    setWindowTitle(admin ? QStringLiteral("Modify Template") : QStringLiteral("Modify Template (Read Only)"));
    if (!admin) {
        showReadOnly(*txtTemplateName);
        showReadOnly(*txtTemplateText);
        cmdSave->hide();
    }
    Populate_Data();
}

void frmNewTemplate::Populate_Data()
{
    trapped(QStringLiteral("Template:Error occurred while loaing Template details. Sub:Populate_Data()"), true, [this] {
        const DbResultSet row = context().commands().SelectTemplate(ID);
        Folder_id = TemplateRepository::requiredValue(row, "FOLDER_ID").toInt();
        txtTemplateName->setText(TextReaders::trimBlanks(TemplateRepository::requiredValue(row, "NAME").toString()));
        const QString text = TemplateRepository::requiredValue(row, "MSG_TEXT").toString();
        m_populating = true;
        txtTemplateText->setPlainText(TemplateText::fromStored(TextReaders::trimBlanks(text)));
        m_populating = false;
        lblChars->setText(TemplateText::countLabel(TemplateText::storedLength(txtTemplateText->toPlainText()), false));
    });
}

void frmNewTemplate::txtTemplateText_Change()
{
    if (m_populating)
        return;
    // A paste or a keystroke past the limit is cut, as a text box's maximum
    // length does.
    const QString text = txtTemplateText->toPlainText();
    const QString kept = TemplateText::capped(text);
    if (kept != text) {
        const int position = std::min(txtTemplateText->textCursor().position(), int(kept.size()));
        const QSignalBlocker blocker(txtTemplateText);
        txtTemplateText->setPlainText(kept);
        QTextCursor cursor = txtTemplateText->textCursor();
        cursor.setPosition(position);
        txtTemplateText->setTextCursor(cursor);
    }
    lblChars->setText(TemplateText::countLabel(TemplateText::storedLength(kept), true));
}

bool frmNewTemplate::Data_Is_Valid()
{
    bool valid = false;
    trapped(QStringLiteral("Template:Error occurred while validating data.Sub:Data_Is_Valid()"), true, [this, &valid] {
        TemplateRepository &commands = context().commands();
        const auto failure = EditorValidation::validateTemplate(
            txtTemplateName->text(), txtTemplateText->toPlainText(), [&](const QString &name) {
                return Mode == 0 ? commands.TemplateNameUsed(name) : commands.TemplateNameUsedByOther(name, ID);
            });
        if (!failure) {
            valid = true;
            return;
        }
        context().showMessage(failure->message, MessageSink::Exclamation);
        if (failure->focus == EditorValidation::Focus::Name)
            txtTemplateName->setFocus();
        else if (failure->focus == EditorValidation::Focus::Text)
            txtTemplateText->setFocus();
    });
    return valid;
}

bool frmNewTemplate::Save_Data()
{
    return trapped(QStringLiteral("Template:Error occurred while saving data. Sub:Save_Data()"), true, [this] {
        const QString name = TextReaders::trimBlanks(txtTemplateName->text());
        const QString text = TextReaders::trimBlanks(TemplateText::toStored(txtTemplateText->toPlainText()));
        TemplateRepository &commands = context().commands();
        QString id;
        if (Mode == 1)
            commands.UpdateTemplate(name, text, ID);
        else
            id = QString::number(commands.InsertTemplate(name, text, Folder_id));
        // Only a save that went through fills the results.
        mTemplateId = id;
        mTemplateName = name;
        mTemplateText = text;
        mTemplateFolderId = QString::number(Folder_id);
    });
}

void frmNewTemplate::cmdSave_Click()
{
    if (Data_Is_Valid() && Save_Data())
        accept();
}

} // namespace templates
