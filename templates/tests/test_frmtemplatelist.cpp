#include "TemplatesFixture.h"
#include "WindowDriving.h"

#include "templates/frmNewTemplate.h"
#include "templates/frmSelectFolder.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using templates::frmNewTemplate;
using templates::frmSelectFolder;
using templates::frmTemplateList;

namespace {

class TemplateListTest : public TemplatesFixture
{
protected:
    void TearDown() override
    {
        // Windows first: each takes its menu (a top-level too) with it.
        QList<QPointer<frmTemplateList>> lists;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<frmTemplateList *>(w))
                lists << list;
        }
        qDeleteAll(lists);
        TemplatesFixture::TearDown();
    }

    static QList<frmTemplateList *> openLists()
    {
        QList<frmTemplateList *> out;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<frmTemplateList *>(w); list && list->isVisible())
                out << list;
        }
        return out;
    }

    // A Management window for the user, its first listing delivered.
    frmTemplateList &management(int userId)
    {
        EXPECT_EQ(m_manager->LoadTemplates(userId, templates::Management), 1);
        const QList<frmTemplateList *> lists = openLists();
        EXPECT_FALSE(lists.isEmpty());
        frmTemplateList &w = *lists.last();
        ListView{w}.settle();
        activate(w);
        return w;
    }

    static void activate(frmTemplateList &w)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void focusTree(frmTemplateList &w)
    {
        activate(w);
        ListView{w}.tree().setFocus();
        ASSERT_TRUE(w.treeHasFocus());
    }
    static void focusGrid(frmTemplateList &w)
    {
        activate(w);
        ListView{w}.grid().setFocus();
        ASSERT_FALSE(w.treeHasFocus());
    }

    ModalDriver m_modal;
};

} // namespace

TEST_F(TemplateListTest, SelectionOffersTheFirstRowAndReturnsItsTrimmedTextOnlyWhenSelected)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 2, 0);
    addTemplate(db, QStringLiteral("Beta"), QStringLiteral("  Meeting at ten  "));
    addTemplate(db, QStringLiteral("Alpha"), QStringLiteral("  Dear customer,\r\nthanks  "));
    init(db);

    bool checked = false;
    m_modal.on<frmTemplateList>([&](frmTemplateList &w) {
        ListView v{w};
        v.settle();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Message Templates"));
        EXPECT_EQ(w.height(), 6855 / 15);
        ASSERT_TRUE(control<QPushButton>(w, "cmdSelect")->isVisible());
        // Sorted by name once the fetch ended; the top row chosen.
        EXPECT_EQ(v.column("NAME"), (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(v.selectedRows(), QList<int>{0});
        EXPECT_EQ(w.sortState(), (templates::TemplateListRules::SortState{QStringLiteral("NAME"), 1}));
        checked = true;
        click(w, "cmdSelect");
    });
    EXPECT_EQ(m_manager->LoadTemplates(2, templates::Selection), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_manager->SelectedTemplate(), QStringLiteral("Dear customer,\r\nthanks"));
    EXPECT_EQ(m_sink->callCount(), 0);

    // Esc closes the next opening, and no choice means "".
    m_modal.on<frmTemplateList>([&](frmTemplateList &w) {
        ListView{w}.settle();
        QTest::keyClick(control<QLineEdit>(w, "txtFind"), Qt::Key_Escape);
    });
    EXPECT_EQ(m_manager->LoadTemplates(2, templates::Selection), 1);
    EXPECT_EQ(m_manager->SelectedTemplate(), QString());
}

TEST_F(TemplateListTest, SelectInAnEmptyFolderRefusesAndKeepsTheWindow)
{
    QOVA_TEST_DATABASE(db);
    const int empty = addFolder(db, QStringLiteral("Empty"));
    addTemplate(db, QStringLiteral("Root"), QStringLiteral("root text"));
    init(db);
    bool stayed = false;
    m_modal.on<frmTemplateList>([&](frmTemplateList &w) {
        ListView v{w};
        v.settle();
        v.open(u'F' + QString::number(empty));
        EXPECT_EQ(v.model().rowCount(), 0);
        click(w, "cmdSelect");
        EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("No template selected."));
        EXPECT_EQ(m_sink->lastCall().style, 48);
        stayed = w.isVisible();
        // Typing in the find box of an empty grid changes nothing.
        QTest::keyClicks(control<QLineEdit>(w, "txtFind"), QStringLiteral("ro"));
        EXPECT_TRUE(v.selectedRows().isEmpty());
        w.close();
    });
    EXPECT_EQ(m_manager->LoadTemplates(0, templates::Selection), 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(m_manager->SelectedTemplate(), QString());
}

TEST_F(TemplateListTest, ManagementWindowsAreModelessWithoutSelectAndOnePerCall)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 2, 1);
    init(db);
    EXPECT_EQ(m_manager->LoadTemplates(2, templates::Management), 1);
    EXPECT_EQ(m_manager->LoadTemplates(2, templates::Management), 1);
    const QList<frmTemplateList *> lists = openLists();
    ASSERT_EQ(lists.size(), 2);
    EXPECT_NE(lists.at(0), lists.at(1));
    for (frmTemplateList *w : lists) {
        EXPECT_FALSE(w->isModal());
        EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("cmdSelect")));
        EXPECT_EQ(w->height(), 6215 / 15);
        EXPECT_EQ(w->currentFolderKey(), QStringLiteral("F0"));
    }
    // Closing releases the window.
    QPointer<frmTemplateList> first = lists.at(0);
    QTest::keyClick(first.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(openLists().size(), 1);
}

TEST_F(TemplateListTest, AUserWithoutRightsOnlyViews)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 3, 0);
    addTemplate(db, QStringLiteral("Only"), QStringLiteral("Read me"));
    init(db);
    frmTemplateList &w = management(3);
    ListView v{w};
    EXPECT_FALSE(control<QToolButton>(w, "New")->isEnabled());
    const auto action = [&](const char *name) { return w.findChild<QAction *>(QString::fromLatin1(name)); };
    EXPECT_FALSE(action("Delete")->isEnabled());
    EXPECT_TRUE(action("Properties")->isEnabled());
    EXPECT_TRUE(action("Refresh")->isEnabled());

    // No menu on the tree.
    QTest::mouseRelease(v.tree().viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_FALSE(control<QMenu>(w, "mnuTemplateContext")->isVisible());

    // The Delete key does nothing: no question, nothing deleted.
    focusGrid(w);
    QTest::keyClick(&v.grid(), Qt::Key_Delete);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(v.model().rowCount(), 1);

    // Enter opens the template read-only, and the row stays as it was.
    QString caption;
    bool okShown = true, locked = false;
    m_modal.on<frmNewTemplate>([&](frmNewTemplate &editor) {
        caption = editor.windowTitle();
        okShown = control<QPushButton>(editor, "cmdSave")->isVisible();
        locked = control<QLineEdit>(editor, "txtTemplateName")->isReadOnly()
            && control<QPlainTextEdit>(editor, "txtTemplateText")->isReadOnly();
        click(editor, "cmdCancel");
    });
    QTest::keyClick(&v.grid(), Qt::Key_Return);
    EXPECT_EQ(caption, QStringLiteral("Modify Template (Read Only)"));
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(locked);
    EXPECT_EQ(v.column("NAME"), QStringList{"Only"});
}

TEST_F(TemplateListTest, NewTemplateAndNewFolderAreAddedWithoutAReload)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int offers = addFolder(db, QStringLiteral("Offers"));
    addTemplate(db, QStringLiteral("Zulu"), QStringLiteral("last"));
    addTemplate(db, QStringLiteral("Alpha"), QStringLiteral("first"));
    init(db, QStringLiteral("1"));
    frmTemplateList &w = management(1);
    ListView v{w};
    EXPECT_EQ(v.selectedRows(), QList<int>{0});

    // The menu, from the tree and from the New button's arrow, with their captions.
    auto *menu = control<QMenu>(w, "mnuTemplateContext");
    const auto captions = [menu] { return QStringList{menu->actions().at(0)->text(), menu->actions().at(1)->text()}; };
    QTest::mouseRelease(v.tree().viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(captions(), (QStringList{"New Template", "New Folder"}));
    menu->hide();
    QStringList fromButton;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, menu, [&] {
        if (!menu->isVisible())
            return;
        poll.stop();
        fromButton = captions();
        menu->hide();
    });
    poll.start(0);
    control<QToolButton>(w, "New")->showMenu();
    EXPECT_EQ(fromButton, (QStringList{"Template", "Folder"}));

    // A new template in the root: at the bottom, unsorted, unselected.
    int folderGiven = -1;
    m_modal.on<frmNewTemplate>([&](frmNewTemplate &editor) {
        folderGiven = editor.Folder_id;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("New Template"));
        control<QLineEdit>(editor, "txtTemplateName")->setText(QStringLiteral("  Middle  "));
        control<QPlainTextEdit>(editor, "txtTemplateText")->setPlainText(QStringLiteral("two\nlines"));
        click(editor, "cmdSave");
    });
    control<QMenu>(w, "mnuTemplateContext")->actions().at(0)->trigger();
    EXPECT_EQ(folderGiven, 0);
    const int id = db.scalar(QStringLiteral("SELECT ID FROM SMS_TEMPLATES WHERE NAME = 'Middle'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(v.column("NAME"), (QStringList{"Alpha", "Zulu", "Middle"}));
    EXPECT_EQ(v.column("ID").last(), QString::number(id));
    EXPECT_EQ(v.column("FOLDER_ID").last(), QStringLiteral("0"));
    EXPECT_EQ(v.column("MSG_TEXT").last(), QStringLiteral("two\r\nlines"));
    EXPECT_EQ(v.selectedRows(), QList<int>{0});
    EXPECT_EQ(v.grid().currentIndex().row(), 2);

    // A new folder under the current one, which stays current.
    const QString offersKey = u'F' + QString::number(offers);
    v.open(offersKey);
    m_modal.on<frmSelectFolder>([&](frmSelectFolder &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("New Template Folder"));
        EXPECT_EQ(editor.ParentFolderId, offers);
        control<QLineEdit>(editor, "txtFolderName")->setText(QStringLiteral("Old offers "));
        click(editor, "cmdOK");
    });
    control<QMenu>(w, "mnuTemplateContext")->actions().at(1)->trigger();
    const int sub = db.scalar(QStringLiteral("SELECT ID FROM SMS_TEMPLATEFOLDERS WHERE NAME = 'Old offers'")).toInt();
    ASSERT_GT(sub, 0);
    const QString subKey = u'F' + QString::number(sub);
    ASSERT_TRUE(v.node(subKey));
    EXPECT_EQ(v.node(subKey)->text(0), QStringLiteral("Old offers"));
    EXPECT_EQ(v.parentKey(subKey), offersKey);
    EXPECT_EQ(w.currentFolderKey(), offersKey);

    // Cancel adds nothing.
    m_modal.on<frmSelectFolder>([&](frmSelectFolder &editor) { click(editor, "cmdCancel"); });
    w.mnuTemplateFolderContext_Click();
    EXPECT_EQ(v.node(offersKey)->childCount(), 1);
}

TEST_F(TemplateListTest, PropertiesRenameTheFolderOrRewriteTheTemplateRow)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int folder = addFolder(db, QStringLiteral("Offers"));
    const int id = addTemplate(db, QStringLiteral("Old"), QStringLiteral("old text"), folder);
    init(db, QStringLiteral("1"));
    frmTemplateList &w = management(1);
    ListView v{w};
    const QString key = u'F' + QString::number(folder);

    // The root has no properties.
    focusTree(w);
    QSignalSpy none(qApp, &QApplication::focusChanged);
    w.TemplateProperties();
    EXPECT_EQ(m_sink->callCount(), 0);

    v.open(key);
    focusTree(w);
    m_modal.on<frmSelectFolder>([&](frmSelectFolder &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modify Template Folder"));
        auto *name = control<QLineEdit>(editor, "txtFolderName");
        EXPECT_EQ(name->text(), QStringLiteral("Offers"));
        name->setText(QStringLiteral("Deals"));
        click(editor, "cmdOK");
    });
    w.findChild<QAction *>(QStringLiteral("Properties"))->trigger();
    EXPECT_EQ(v.node(key)->text(0), QStringLiteral("Deals"));
    EXPECT_TRUE(w.treeHasFocus()); // the tool button took no focus

    focusGrid(w);
    m_modal.on<frmNewTemplate>([&](frmNewTemplate &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modify Template"));
        EXPECT_EQ(editor.ID, id);
        control<QPlainTextEdit>(editor, "txtTemplateText")->setPlainText(QStringLiteral("new text"));
        click(editor, "cmdSave");
    });
    const QPoint row = v.grid().visualRect(v.model().index(0, 4)).center();
    QTest::mouseClick(v.grid().viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(v.grid().viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(m_sink->texts(), QStringList());
    EXPECT_EQ(v.column("MSG_TEXT"), QStringList{"new text"});
    EXPECT_EQ(v.column("NAME"), QStringList{"Old"});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?"), {id}).toString(),
              QStringLiteral("new text"));
}

TEST_F(TemplateListTest, FolderDeletesAskRefuseOrDeleteTheFolderWithItsTemplates)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int parent = addFolder(db, QStringLiteral("Parent"));
    const int withChild = addFolder(db, QStringLiteral("With child"), parent);
    addFolder(db, QStringLiteral("Child"), withChild);
    const int full = addFolder(db, QStringLiteral("Full"), parent);
    for (int i = 0; i < 3; ++i)
        addTemplate(db, QStringLiteral("T%1").arg(i), QStringLiteral("x"), full);
    addTemplate(db, QStringLiteral("In parent"), QStringLiteral("p"), parent);
    init(db, QStringLiteral("1"));
    frmTemplateList &w = management(1);
    ListView v{w};
    const auto key = [](int id) { return u'F' + QString::number(id); };

    // The root.
    focusTree(w);
    w.DeleteSelectedItems();
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("The item cannot be deleted."));
    EXPECT_EQ(m_sink->lastCall().style, 48);

    // Cancel on the question deletes nothing.
    v.open(key(full));
    focusTree(w);
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Cancel);
    w.DeleteSelectedItems();
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("Are you sure you want to completely delete the selected folder and all its contents?"));
    EXPECT_EQ(m_sink->lastCall().style, 1);
    EXPECT_TRUE(v.node(key(full)));

    // A child folder: refused after the question.
    v.open(key(withChild));
    focusTree(w);
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Ok);
    w.DeleteSelectedItems();
    ASSERT_EQ(m_sink->callCount(), 2);
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("The selected folder contains child-folders.Please delete the child folders first."));
    EXPECT_TRUE(v.node(key(withChild)));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATEFOLDERS")).toInt(), 4);

    // Three templates go with their folder; the parent's templates show.
    v.open(key(full));
    EXPECT_EQ(v.model().rowCount(), 3);
    focusTree(w);
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Ok);
    w.DeleteSelectedItems();
    v.settle();
    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_FALSE(v.node(key(full)));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATES WHERE FOLDER_ID = ?"), {full}).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATEFOLDERS WHERE ID = ?"), {full}).toInt(), 0);
    EXPECT_EQ(w.currentFolderKey(), key(parent));
    EXPECT_EQ(v.tree().currentItem(), v.node(key(parent)));
    EXPECT_EQ(v.column("NAME"), QStringList{"In parent"});
}

TEST_F(TemplateListTest, SelectedTemplatesAreDeletedTogetherAndAFailureChangesNothing)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int folder = addFolder(db, QStringLiteral("Folder"));
    for (const char *name : {"A", "B", "C", "D"})
        addTemplate(db, QString::fromLatin1(name), QStringLiteral("text ") + QString::fromLatin1(name));
    addTemplate(db, QStringLiteral("F1"), QStringLiteral("f"), folder);
    init(db, QStringLiteral("1"));
    frmTemplateList &w = management(1);
    ListView v{w};
    focusGrid(w);

    // Two rows, by the Delete key.
    v.select({1, 3});
    m_sink->enqueueResult(MessageSink::Ok);
    QTest::keyClick(&v.grid(), Qt::Key_Delete);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Are you sure to delete the selected item(s)?"));
    EXPECT_EQ(v.column("NAME"), (QStringList{"A", "C"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(NAME ORDER BY NAME) FROM SMS_TEMPLATES WHERE FOLDER_ID = 0"))
                  .toString(),
              QStringLiteral("A,C"));

    // A refused delete: the box and block, rows and database as they were.
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_C BEFORE DELETE ON SMS_TEMPLATES FOR EACH ROW "
                           "BEGIN IF OLD.NAME = 'C' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"));
    v.select({0, 1});
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Ok);
    w.DeleteSelectedItems();
    ASSERT_EQ(m_sink->callCount(), 2);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Template:Error occurred while deleting template(s)."));
    EXPECT_EQ(v.column("NAME"), (QStringList{"A", "C"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATES WHERE FOLDER_ID = 0")).toInt(), 2);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Template:Error occurred while deleting template(s).")));

    // A folder whose delete fails keeps its templates, its node and the grid.
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_FOLDER BEFORE DELETE ON SMS_TEMPLATEFOLDERS FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    const QString key = u'F' + QString::number(folder);
    v.open(key);
    focusTree(w);
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Ok);
    w.DeleteSelectedItems();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Template:Error occurred while deleting template(s)."));
    EXPECT_TRUE(v.node(key));
    EXPECT_EQ(w.currentFolderKey(), key);
    EXPECT_EQ(v.column("NAME"), QStringList{"F1"});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATES WHERE FOLDER_ID = ?"), {folder}).toInt(), 1);
}

TEST_F(TemplateListTest, CaptionClicksSortAndTheFindSelectsByText)
{
    QOVA_TEST_DATABASE(db);
    addTemplate(db, QStringLiteral("b"), QStringLiteral("Meeting at ten"));
    addTemplate(db, QStringLiteral("a"), QStringLiteral("Dear customer"));
    addTemplate(db, QStringLiteral("c"), QStringLiteral("Arrival"));
    init(db);
    frmTemplateList &w = management(0);
    ListView v{w};
    QHeaderView &header = *v.grid().horizontalHeader();
    const auto clickCaption = [&](const char *key) {
        const int c = v.model().columnOf(QString::fromLatin1(key));
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(c) + header.sectionSize(c) / 2, header.height() / 2));
    };
    const int name = v.model().columnOf(QStringLiteral("NAME"));
    const int text = v.model().columnOf(QStringLiteral("MSG_TEXT"));
    EXPECT_EQ(header.sortIndicatorSection(), name);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);

    clickCaption("NAME");
    EXPECT_EQ(v.column("NAME"), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    clickCaption("NAME");
    EXPECT_EQ(v.column("NAME"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(w.sortState().order, 1);
    clickCaption("MSG_TEXT");
    EXPECT_EQ(w.sortState().key, QStringLiteral("MSG_TEXT"));
    EXPECT_EQ(header.sortIndicatorSection(), text);
    const templates::TemplateListRules::SortState before = w.sortState();
    EXPECT_EQ(v.column("MSG_TEXT"),
              before.order == 1 ? (QStringList{"Arrival", "Dear customer", "Meeting at ten"})
                                : (QStringList{"Meeting at ten", "Dear customer", "Arrival"}));
    clickCaption("DUMMY");
    EXPECT_EQ(w.sortState(), before);
    EXPECT_EQ(header.sortIndicatorSection(), text);

    // The find looks at the text, from its start, without regard to case.
    clickCaption("NAME"); // a, b, c again or reversed: find by content either way
    auto *find = control<QLineEdit>(w, "txtFind");
    find->setText(QStringLiteral(" mee"));
    ASSERT_EQ(v.selectedRows().size(), 1);
    EXPECT_EQ(v.model().text(v.selectedRows().first(), text), QStringLiteral("Meeting at ten"));
    find->setText(QStringLiteral("DEAR"));
    EXPECT_EQ(v.model().text(v.selectedRows().first(), text), QStringLiteral("Dear customer"));
    const QList<int> chosen = v.selectedRows();
    find->setText(QStringLiteral("xyz"));
    EXPECT_EQ(v.selectedRows(), chosen);
    find->setText(QStringLiteral("customer"));
    EXPECT_EQ(v.selectedRows(), chosen);
}

TEST_F(TemplateListTest, ALargeFolderComesInChunksAndAnotherFolderSeesNoLateRows)
{
    QOVA_TEST_DATABASE(db);
    const int big = addFolder(db, QStringLiteral("Big"));
    const int small = addFolder(db, QStringLiteral("Small"));
    db.exec(QStringLiteral("INSERT INTO SMS_TEMPLATES (NAME, MSG_TEXT, FOLDER_ID) "
                           "SELECT CONCAT('T', seq), CONCAT('text ', seq), ? FROM seq_1_to_1200"),
            {big});
    for (int i = 0; i < 3; ++i)
        addTemplate(db, QStringLiteral("S%1").arg(i), QStringLiteral("s"), small);
    init(db);
    frmTemplateList &w = management(0);
    ListView v{w};
    auto *listing = w.findChild<GridListing *>();
    QSignalSpy chunks(listing, &GridListing::rowsArrived);

    // The node click returns before any row is there: the window never waits.
    v.tree().setCurrentItem(v.node(u'F' + QString::number(big)));
    EXPECT_TRUE(listing->isRunning());
    EXPECT_EQ(v.model().rowCount(), 0);
    listing->runSynchronously();
    EXPECT_EQ(chunks.count(), 3); // 500, 500, 200
    EXPECT_EQ(v.model().rowCount(), 1200);
    EXPECT_EQ(v.selectedRows(), QList<int>{0});

    // Another folder in the middle of a fetch shows only its own rows.
    v.tree().setCurrentItem(v.node(u'F' + QString::number(big)));
    v.tree().setCurrentItem(v.node(QStringLiteral("F0")));
    v.open(u'F' + QString::number(small));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.column("NAME"), (QStringList{"S0", "S1", "S2"}));
    EXPECT_EQ(v.column("FOLDER_ID"), QStringList(3, QString::number(small)));
}

TEST_F(TemplateListTest, TheTreeStandsWhateverTheOrderOfTheFolderRows)
{
    QOVA_TEST_DATABASE(db);
    // Ids chosen so the child's row comes first.
    db.exec(QStringLiteral("INSERT INTO SMS_TEMPLATEFOLDERS (ID, NAME, PARENTFOLDERID) VALUES "
                           "(1, 'Grandchild', 2), (2, 'Child', 3), (3, 'Top', 0)"));
    init(db);
    frmTemplateList &w = management(0);
    ListView v{w};
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(v.parentKey(QStringLiteral("F3")), QStringLiteral("F0"));
    EXPECT_EQ(v.parentKey(QStringLiteral("F2")), QStringLiteral("F3"));
    EXPECT_EQ(v.parentKey(QStringLiteral("F1")), QStringLiteral("F2"));
    EXPECT_EQ(v.node(QStringLiteral("F0"))->text(0), QStringLiteral("Shared Templates"));
    EXPECT_EQ(w.currentFolderKey(), QStringLiteral("F0"));
    w.close();

    // A folder whose parent is gone: the tree's failure, the rest shown.
    db.exec(QStringLiteral("INSERT INTO SMS_TEMPLATEFOLDERS (ID, NAME, PARENTFOLDERID) VALUES (9, 'Orphan', 44)"));
    frmTemplateList &broken = management(0);
    ListView b{broken};
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Template:Error occurred while laoding data.Sub:Load_TreeView()"));
    EXPECT_EQ(m_sink->lastCall().style, 48);
    EXPECT_TRUE(b.node(QStringLiteral("F1")));
    EXPECT_FALSE(b.node(QStringLiteral("F9")));
}

TEST_F(TemplateListTest, RefreshReloadsTheGridOnlyAndAFailedListingLeavesItEmpty)
{
    QOVA_TEST_DATABASE(db);
    addTemplate(db, QStringLiteral("First"), QStringLiteral("1"));
    init(db);
    frmTemplateList &w = management(0);
    ListView v{w};
    addTemplate(db, QStringLiteral("Second"), QStringLiteral("2"));
    const int later = addFolder(db, QStringLiteral("Later"));
    w.findChild<QAction *>(QStringLiteral("Refresh"))->trigger();
    v.settle();
    EXPECT_EQ(v.column("NAME"), (QStringList{"First", "Second"}));
    EXPECT_FALSE(v.node(u'F' + QString::number(later))); // the tree is read once

    // The count still works, the listing does not: logged, no box, empty.
    db.exec(QStringLiteral("ALTER TABLE SMS_TEMPLATES DROP COLUMN MSG_TEXT"));
    w.findChild<QAction *>(QStringLiteral("Refresh"))->trigger();
    v.settle();
    EXPECT_EQ(v.model().rowCount(), 0);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Template:Error occurred while loading Templates.Sub:Load_Templates()")))
        << logText().toStdString();
}
