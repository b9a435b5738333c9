#include "ComposerFixture.h"

#include "listing/GridListing.h"
#include "server/compose/frmNewSms.h"
#include "templates/Manager.h"
#include "templates/frmTemplateList.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// The composer over the real templates component: the picker's choice goes
// into the text, and a picker closed without one changes nothing.
class ComposeTemplatesTest : public ComposerFixture
{
protected:
    // Runs `step` on the template picker once it shows.
    void onPicker(std::function<void(templates::frmTemplateList &)> step)
    {
        auto *timer = new QTimer(&m_owner);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            if (auto *picker = qobject_cast<templates::frmTemplateList *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                picker->findChild<GridListing *>()->runSynchronously();
                step(*picker);
            }
        });
        timer->start();
    }

    QObject m_owner;
};

TEST_F(ComposeTemplatesTest, ThePickersChoiceReplacesTheSelection)
{
    addAccount(QStringLiteral("Gateway"), QStringLiteral("S"), 1);
    db().exec(QStringLiteral("INSERT INTO SMS_TEMPLATES (NAME, MSG_TEXT, FOLDER_ID) VALUES ('Meeting', '  at ten ', 0)"));
    auto manager = std::make_shared<templates::Manager>();
    ASSERT_EQ(manager->Init(db().connectionString(), QStringLiteral("MYSQL"), templates::ServerApp, QStringLiteral("0")), 1);
    RuntimeState::instance().Templates = manager;

    frmNewSms window;
    ASSERT_TRUE(window.Form_Load());
    window.show();
    window.txtMessage->setPlainText(QStringLiteral("Meet X."));
    QTextCursor cursor = window.txtMessage->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    window.txtMessage->setTextCursor(cursor);

    onPicker([](templates::frmTemplateList &picker) { picker.close(); });
    window.cmdLoadTemplates_Click();
    EXPECT_EQ(window.txtMessage->toPlainText(), QStringLiteral("Meet X."));

    onPicker([](templates::frmTemplateList &picker) {
        picker.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
    });
    window.cmdLoadTemplates_Click();
    EXPECT_EQ(window.txtMessage->toPlainText(), QStringLiteral("Meet at ten."));
    EXPECT_EQ(m_sink->callCount(), 0) << m_sink->texts().join(u'\n').toStdString();
    RuntimeState::instance().Templates.reset();
}
