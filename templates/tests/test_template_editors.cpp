#include "TemplatesFixture.h"
#include "WindowDriving.h"

#include "templates/frmNewTemplate.h"
#include "templates/frmSelectFolder.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using templates::frmNewTemplate;
using templates::frmSelectFolder;

namespace {

class TemplateEditorTest : public TemplatesFixture
{
protected:
    // An administrator (user 1) or a user without rights (user 2).
    void initAs(const TestDatabase &db, bool admin)
    {
        addUser(db, 1, 1);
        addUser(db, 2, 0);
        init(db, admin ? QStringLiteral("1") : QStringLiteral("2"));
    }

    template <class Editor>
    static void open(Editor &editor)
    {
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    }

    static QLineEdit &name(QWidget &w) { return *control<QLineEdit>(w, "txtTemplateName"); }
    static QPlainTextEdit &text(QWidget &w) { return *control<QPlainTextEdit>(w, "txtTemplateText"); }
    static QString chars(QWidget &w) { return control<QLabel>(w, "lblChars")->text(); }
    static QLineEdit &folderName(QWidget &w) { return *control<QLineEdit>(w, "txtFolderName"); }

    QString lastBox() const { return m_sink->callCount() ? m_sink->lastCall().text : QString(); }

    ModalDriver m_modal;
};

} // namespace

TEST_F(TemplateEditorTest, ANewTemplateIsCheckedInOrderAndSavedTrimmedWithItsId)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    addTemplate(db, QStringLiteral("Taken"), QStringLiteral("x"), 5);
    frmNewTemplate editor;
    editor.Mode = 0;
    editor.ID = 77;
    editor.Folder_id = 3;
    open(editor);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("New Template"));
    EXPECT_EQ(editor.ID, 0);
    EXPECT_EQ(chars(editor), QStringLiteral("(0 Chars.)"));
    EXPECT_EQ(editor.size(), QSize(7545 / 15, 3300 / 15));

    struct Case {
        const char *name;
        QString templateName;
        QString templateText;
        QString box;
        QWidget *focus;
    };
    const QList<Case> cases = {
        {"blank name", QStringLiteral("   "), QStringLiteral("text"), QStringLiteral("Please enter the Template Name."),
         &name(editor)},
        {"blank text", QStringLiteral("N"), QStringLiteral("   "), QStringLiteral("Please enter the Template Text."),
         &text(editor)},
        {"another folder's name, with blanks", QStringLiteral("  Taken "), QStringLiteral("t"),
         QStringLiteral("A template with that name already exists. Please use a different template name."),
         &name(editor)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_sink->clear();
        control<QPushButton>(editor, "cmdCancel")->setFocus();
        name(editor).setText(c.templateName);
        text(editor).setPlainText(c.templateText);
        click(editor, "cmdSave");
        ASSERT_EQ(m_sink->callCount(), 1);
        EXPECT_EQ(lastBox(), c.box);
        EXPECT_EQ(m_sink->lastCall().style, 48);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.mTemplateId, QString());
    }

    // Line breaks alone are a text; they are stored as CR LF.
    m_sink->clear();
    name(editor).setText(QStringLiteral("  Welcome  "));
    text(editor).setPlainText(QStringLiteral("\n\n"));
    EXPECT_EQ(chars(editor), QStringLiteral("( 4 Chars.)"));
    click(editor, "cmdSave");
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_FALSE(editor.isVisible());
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM SMS_TEMPLATES WHERE NAME = 'Welcome'"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(editor.mTemplateId, id.toString());
    EXPECT_EQ(editor.mTemplateName, QStringLiteral("Welcome"));
    EXPECT_EQ(editor.mTemplateText, QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(editor.mTemplateFolderId, QStringLiteral("3"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?"), {id}).toString(),
              QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT FOLDER_ID FROM SMS_TEMPLATES WHERE ID = ?"), {id}).toInt(), 3);
}

TEST_F(TemplateEditorTest, AnExistingTemplateLoadsCountsAndKeepsItsOwnName)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    const int id = addTemplate(db, QStringLiteral("  Mine  "), QStringLiteral("  ab\r\ncd  "), 4);
    addTemplate(db, QStringLiteral("Other"), QStringLiteral("o"), 9);
    frmNewTemplate editor;
    editor.Mode = 1;
    editor.ID = id;
    editor.Folder_id = 0;
    open(editor);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modify Template"));
    EXPECT_EQ(editor.Folder_id, 4);
    EXPECT_EQ(name(editor).text(), QStringLiteral("Mine"));
    EXPECT_EQ(text(editor).toPlainText(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(chars(editor), QStringLiteral("(6 Chars.)")); // the break counts two
    QTest::keyClick(&text(editor), Qt::Key_X);
    EXPECT_EQ(chars(editor), QStringLiteral("( 7 Chars.)"));

    // Another template's name, in another folder, is refused.
    name(editor).setText(QStringLiteral("Other"));
    click(editor, "cmdSave");
    EXPECT_EQ(lastBox(), QStringLiteral("A template with that name already exists. Please use a different template name."));
    EXPECT_TRUE(editor.isVisible());

    // Its own name passes; an existing template gets no id back.
    name(editor).setText(QStringLiteral("Mine"));
    m_sink->clear();
    click(editor, "cmdSave");
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.mTemplateId, QString());
    EXPECT_EQ(editor.mTemplateName, QStringLiteral("Mine"));
    EXPECT_EQ(editor.mTemplateFolderId, QStringLiteral("4"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NAME FROM SMS_TEMPLATES WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Mine"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?"), {id}).toString(),
              editor.mTemplateText);
    EXPECT_EQ(editor.mTemplateText.size(), 7);
}

TEST_F(TemplateEditorTest, TheTextStopsAt450StoredCharacters)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    frmNewTemplate editor;
    open(editor);
    text(editor).setFocus();
    // A paste past the limit is cut; each line break counts two.
    QApplication::clipboard()->setText(QString(440, u'a') + QStringLiteral("\n\n\n\n\n\n"));
    text(editor).paste();
    EXPECT_EQ(text(editor).toPlainText(), QString(440, u'a') + QStringLiteral("\n\n\n\n\n"));
    EXPECT_EQ(chars(editor), QStringLiteral("( 450 Chars.)"));
    QTest::keyClick(&text(editor), Qt::Key_B);
    EXPECT_EQ(chars(editor), QStringLiteral("( 450 Chars.)"));
    EXPECT_FALSE(text(editor).toPlainText().contains(u'b'));
}

TEST_F(TemplateEditorTest, WithoutRightsBothEditorsOnlyShow)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, false);
    const int id = addTemplate(db, QStringLiteral("T"), QStringLiteral("text"));
    const int folder = addFolder(db, QStringLiteral("F"));
    frmNewTemplate templateEditor;
    templateEditor.Mode = 1;
    templateEditor.ID = id;
    open(templateEditor);
    EXPECT_EQ(templateEditor.windowTitle(), QStringLiteral("Modify Template (Read Only)"));
    EXPECT_TRUE(name(templateEditor).isReadOnly());
    EXPECT_TRUE(text(templateEditor).isReadOnly());
    EXPECT_EQ(name(templateEditor).palette().color(QPalette::Base), name(templateEditor).palette().color(QPalette::Button));
    EXPECT_FALSE(control<QPushButton>(templateEditor, "cmdSave")->isVisible());
    EXPECT_EQ(text(templateEditor).toPlainText(), QStringLiteral("text"));

    frmSelectFolder folderEditor;
    folderEditor.Mode = 1;
    folderEditor.ID = folder;
    open(folderEditor);
    EXPECT_EQ(folderEditor.windowTitle(), QStringLiteral("Modify Template Folder (Read Only)"));
    EXPECT_TRUE(folderName(folderEditor).isReadOnly());
    EXPECT_FALSE(control<QPushButton>(folderEditor, "cmdOK")->isVisible());
    click(folderEditor, "cmdCancel");
    EXPECT_EQ(folderEditor.mFolderName, QString());
}

TEST_F(TemplateEditorTest, AFailedSaveKeepsTheEditorOpenWithWhatWasTyped)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    const int folder = addFolder(db, QStringLiteral("F"));
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_TEMPLATE BEFORE INSERT ON SMS_TEMPLATES FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_FOLDER BEFORE UPDATE ON SMS_TEMPLATEFOLDERS FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));

    frmNewTemplate templateEditor;
    open(templateEditor);
    name(templateEditor).setText(QStringLiteral("Kept"));
    text(templateEditor).setPlainText(QStringLiteral("typed text"));
    click(templateEditor, "cmdSave");
    EXPECT_EQ(lastBox(), QStringLiteral("Template:Error occurred while saving data. Sub:Save_Data()"));
    EXPECT_TRUE(templateEditor.isVisible());
    EXPECT_EQ(text(templateEditor).toPlainText(), QStringLiteral("typed text"));
    EXPECT_EQ(templateEditor.mTemplateId, QString());
    EXPECT_EQ(templateEditor.mTemplateName, QString());

    frmSelectFolder folderEditor;
    folderEditor.Mode = 1;
    folderEditor.ID = folder;
    open(folderEditor);
    folderName(folderEditor).setText(QStringLiteral("Renamed"));
    click(folderEditor, "cmdOK");
    EXPECT_EQ(lastBox(), QStringLiteral("Template:Error occurred while saving data. Sub:Save_data()"));
    EXPECT_TRUE(folderEditor.isVisible());
    EXPECT_EQ(folderEditor.mFolderName, QString());
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Template:Error occurred while saving data. Sub:Save_Data()")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Template:Error occurred while saving data. Sub:Save_data()")));
}

TEST_F(TemplateEditorTest, AMissingTemplateIsTheLoadsError)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    frmNewTemplate editor;
    editor.Mode = 1;
    editor.ID = 999;
    open(editor);
    EXPECT_EQ(lastBox(), QStringLiteral("Template:Error occurred while loaing Template details. Sub:Populate_Data()"));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(name(editor).text(), QString());
}

TEST_F(TemplateEditorTest, FolderNamesAreUniqueOverTheTableButMayMatchATemplate)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    const int parent = addFolder(db, QStringLiteral("Offers"));
    const int stored = addFolder(db, QStringLiteral("Deals  "), parent);
    addTemplate(db, QStringLiteral("Welcome"), QStringLiteral("w"));

    frmSelectFolder folder;
    folder.Mode = 0;
    folder.ParentFolderId = stored;
    open(folder);
    EXPECT_EQ(folder.windowTitle(), QStringLiteral("New Template Folder"));
    EXPECT_EQ(folder.size(), QSize(4680 / 15, 1425 / 15));
    click(folder, "cmdOK");
    EXPECT_EQ(lastBox(), QStringLiteral("Please enter the Folder Name."));
    EXPECT_EQ(QApplication::focusWidget(), &folderName(folder));
    // Another parent's folder of that name, typed with blanks.
    folderName(folder).setText(QStringLiteral(" Offers "));
    control<QPushButton>(folder, "cmdCancel")->setFocus();
    click(folder, "cmdOK");
    EXPECT_EQ(lastBox(), QStringLiteral("A template folder with that name already exists. Please use a different folder name."));
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(folder, "cmdCancel")); // the focus stays
    // A template's name is free for a folder.
    m_sink->clear();
    folderName(folder).setText(QStringLiteral("Welcome "));
    click(folder, "cmdOK");
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_FALSE(folder.isVisible());
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM SMS_TEMPLATEFOLDERS WHERE NAME = 'Welcome'"));
    EXPECT_EQ(folder.mFolderID, id.toString());
    EXPECT_EQ(folder.mFolderName, QStringLiteral("Welcome"));
    EXPECT_EQ(folder.mParentFolderID, QString::number(stored));

    // The stored name shows as stored, and its own name passes trimmed.
    frmSelectFolder rename;
    rename.Mode = 1;
    rename.ID = stored;
    open(rename);
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("Modify Template Folder"));
    EXPECT_EQ(folderName(rename).text(), QStringLiteral("Deals  "));
    EXPECT_EQ(rename.ParentFolderId, parent);
    click(rename, "cmdOK");
    EXPECT_FALSE(rename.isVisible());
    EXPECT_EQ(rename.mFolderID, QString());
    EXPECT_EQ(rename.mFolderName, QStringLiteral("Deals"));
    EXPECT_EQ(rename.mParentFolderID, QString::number(parent));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NAME FROM SMS_TEMPLATEFOLDERS WHERE ID = ?"), {stored}).toString(),
              QStringLiteral("Deals"));
}

TEST_F(TemplateEditorTest, TheManagersEditorMethodsOpenTheEditorsForAnAdministrator)
{
    QOVA_TEST_DATABASE(db);
    initAs(db, true);
    const int id = addTemplate(db, QStringLiteral("T"), QStringLiteral("text"), 6);
    const int folder = addFolder(db, QStringLiteral("F"), 0);

    QString seen;
    m_modal.on<frmNewTemplate>([&](frmNewTemplate &e) {
        seen = QStringLiteral("%1 %2 %3").arg(e.windowTitle()).arg(e.Mode).arg(e.Folder_id);
        click(e, "cmdCancel");
    });
    EXPECT_EQ(m_manager->AddTemplate(1, 6), 1);
    EXPECT_EQ(seen, QStringLiteral("New Template 0 6"));

    m_modal.on<frmNewTemplate>([&](frmNewTemplate &e) {
        seen = QStringLiteral("%1 %2").arg(e.windowTitle(), name(e).text());
        click(e, "cmdCancel");
    });
    EXPECT_EQ(m_manager->EditTemplate(1, id, 0), 1);
    EXPECT_EQ(seen, QStringLiteral("Modify Template T"));

    m_modal.on<frmSelectFolder>([&](frmSelectFolder &e) {
        seen = QStringLiteral("%1 %2").arg(e.windowTitle()).arg(e.ParentFolderId);
        click(e, "cmdCancel");
    });
    EXPECT_EQ(m_manager->AddTemplateFolder(1, folder), 1);
    EXPECT_EQ(seen, QStringLiteral("New Template Folder %1").arg(folder));

    m_modal.on<frmSelectFolder>([&](frmSelectFolder &e) {
        seen = QStringLiteral("%1 %2").arg(e.windowTitle(), folderName(e).text());
        click(e, "cmdCancel");
    });
    EXPECT_EQ(m_manager->EditTemplateFolder(1, folder), 1);
    EXPECT_EQ(seen, QStringLiteral("Modify Template Folder F"));
    EXPECT_EQ(m_sink->callCount(), 0);
}
