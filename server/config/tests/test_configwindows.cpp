#include "EditorFixture.h"

#include "server/config/ConfigWindows.h"
#include "server/config/frmAccount.h"
#include "server/console/ConsoleWindows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ConfigWindowsTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        for (const char *name : {"frmAccount", "frmUser", "frmService", "frmMessageProcessor"})
            ConsoleWindows::unregisterWindow(QString::fromLatin1(name));
        EditorFixture::TearDown();
    }
};

} // namespace

TEST_F(ConfigWindowsTest, TheConsoleOpensEachEditorWithItsRecordProperty)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, BIND_MODE) VALUES (3, 'Gw', 'S', 'Transmitter')"));
    db().exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, TYPE) VALUES (4, 'Svc', 'I')"));
    ConfigWindows::install();
    struct Case {
        const char *form;
        QByteArray property;
        QString id;
        QString caption;
        QString shownName; // what the name box shows, read by object name
    };
    const QList<Case> cases{
        {"frmAccount", "AccountID", "3", "Modify Connection", "Gw"},
        {"frmAccount", "AccountID", "", "New Connection", ""},
        {"frmUser", "UserId", "1", "Modify User", "SYSTEM"},
        {"frmService", "serviceid", "4", "Modify keyword Processor", "Svc"},
        {"frmMessageProcessor", "", "", "Incoming Message Processor", ""},
    };
    for (const Case &c : cases) {
        QString caption, name, property;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_TRUE(modal) << c.form;
            caption = modal->windowTitle();
            if (!c.property.isEmpty())
                property = modal->property(c.property.constData()).toString();
            const char *box = QByteArray(c.form) == "frmService" ? "txtServiceName" : "txtName";
            if (auto *edit = modal->findChild<QLineEdit *>(QString::fromLatin1(box)))
                name = edit->text();
            qobject_cast<QDialog *>(modal)->reject();
        });
        ConsoleWindows::Properties properties;
        if (!c.property.isEmpty())
            properties.emplace_back(c.property, c.id);
        EXPECT_TRUE(ConsoleWindows::showModal(QString::fromLatin1(c.form), properties, console)) << c.form;
        EXPECT_EQ(caption, c.caption) << c.form;
        EXPECT_EQ(property, c.property.isEmpty() ? QString() : c.id) << c.form;
        EXPECT_EQ(name, c.shownName) << c.form;
    }
}

TEST_F(ConfigWindowsTest, NumericBoxesDropTheKeysTheRuleRefuses)
{
    frmAccount w(console);
    w.show();
    w.txtTryCount->clear();
    QTest::keyClicks(w.txtTryCount, QStringLiteral("1a."));
    EXPECT_EQ(w.txtTryCount->text(), QStringLiteral("1"));
    w.txtSMSCIP->clear();
    QTest::keyClicks(w.txtSMSCIP, QStringLiteral("10.0x.1"));
    EXPECT_EQ(w.txtSMSCIP->text(), QStringLiteral("10.0.1")) << "Host IP takes points";
    w.txtESMEShortCode->clear();
    QTest::keyClicks(w.txtESMEShortCode, QStringLiteral("a.1 *"));
    EXPECT_EQ(w.txtESMEShortCode->text(), QStringLiteral("a.1 *"));
}

TEST_F(ConfigWindowsTest, ManageUserRightsWidensAndNarrowsTheConnectionEditor)
{
    frmAccount w(console);
    w.show();
    EXPECT_EQ(w.width(), 746);
    w.cboBindMode->setCurrentText(QStringLiteral("Receiver"));
    emit w.cboBindMode->textActivated(QStringLiteral("Receiver"));
    EXPECT_FALSE(w.cmdManageUsers->isEnabled());
    emit w.cboBindMode->textActivated(QStringLiteral("Transceiver"));
    ASSERT_TRUE(w.cmdManageUsers->isEnabled());
    w.cmdManageUsers->click();
    const int left = w.x();
    int ticks = 0;
    QObject::connect(w.tmrSnapIn, &QTimer::timeout, &w, [&] { ++ticks; });
    for (int i = 0; i < 1000 && w.tmrSnapIn->isActive(); ++i)
        QTest::qWait(5);
    EXPECT_FALSE(w.tmrSnapIn->isActive());
    EXPECT_EQ(ticks, 38);
    EXPECT_EQ(w.width(), 14800 / 15);
    EXPECT_LT(w.x(), left);
    EXPECT_TRUE(w.lvwUsers->isVisible());

    ticks = 0;
    w.cmdManageUsers->click();
    for (int i = 0; i < 1000 && w.tmrSnapIn->isActive(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(ticks, 38);
    EXPECT_EQ(w.width(), 746);
    EXPECT_EQ(w.x(), left);
}
