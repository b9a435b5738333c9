#include "TemplatesFixture.h"
#include "WindowDriving.h"

#include "templates/frmNewTemplate.h"
#include "templates/frmSelectFolder.h"
#include "testing/Screenshot.h"

#include <QTest>

using templates::frmNewTemplate;
using templates::frmSelectFolder;
using templates::frmTemplateList;

namespace {

class TemplateScreenshotTest : public TemplatesFixture
{
};

} // namespace

TEST_F(TemplateScreenshotTest, TheFourWindowsWithAFixture)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int customers = addFolder(db, QStringLiteral("Customer notices"));
    const int reminders = addFolder(db, QStringLiteral("Payment reminders"), customers);
    const int welcome = addTemplate(db, QStringLiteral("Welcome"),
                                    QStringLiteral("Dear customer, welcome to our service. Reply STOP to opt out."));
    addTemplate(db, QStringLiteral("Meeting"), QStringLiteral("Meeting moved to 10:00 in room 2."));
    addTemplate(db, QStringLiteral("Outage"), QStringLiteral("Service will be down tonight from 22:00 to 23:00."));
    addTemplate(db, QStringLiteral("First reminder"), QStringLiteral("Your invoice is due in 3 days."), reminders);
    addTemplate(db, QStringLiteral("Final reminder"), QStringLiteral("Your invoice is overdue."), reminders);
    init(db, QStringLiteral("1"));

    ASSERT_EQ(m_manager->LoadTemplates(1, templates::Management), 1);
    frmTemplateList *list = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *l = qobject_cast<frmTemplateList *>(w); l && l->isVisible())
            list = l;
    }
    ASSERT_TRUE(list);
    ListView v{*list};
    v.settle();
    v.tree().expandAll();
    EXPECT_FALSE(saveScreenshot(*list, QStringLiteral("frmTemplateList")).isEmpty());

    {
        frmNewTemplate editor(list);
        editor.Mode = 1;
        editor.ID = welcome;
        editor.show();
        EXPECT_FALSE(saveScreenshot(editor, QStringLiteral("frmNewTemplate")).isEmpty());
    }
    {
        frmSelectFolder folder(list);
        folder.Mode = 1;
        folder.ID = reminders;
        folder.show();
        EXPECT_FALSE(saveScreenshot(folder, QStringLiteral("templates-frmSelectFolder")).isEmpty());
    }
    delete list;

    ModalDriver modal;
    QString saved;
    modal.on<frmTemplateList>([&](frmTemplateList &w) {
        ListView s{w};
        s.settle();
        s.open(u'F' + QString::number(reminders));
        saved = saveScreenshot(w, QStringLiteral("frmTemplateList-Selection"));
        w.close();
    });
    EXPECT_EQ(m_manager->LoadTemplates(1, templates::Selection), 1);
    EXPECT_FALSE(saved.isEmpty());
}
