#include "EditorFixture.h"

#include "server/config/ConfigWindows.h"
#include "server/config/frmAccount.h"
#include "server/console/ConsoleWindows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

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

TEST_F(ConfigWindowsTest, NumericBoxesTakeEveryEditingKeyAndRefuseOnlyPrintableNonDigits)
{
    frmAccount w(console);
    w.show();
    QApplication::setActiveWindow(&w);
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QLineEdit &box) { QTest::keyClick(&box, k, m); };
    };
    const auto typed = [](const char *text) {
        return [text](QLineEdit &box) { QTest::keyClicks(&box, QString::fromLatin1(text)); };
    };
    const auto clipboard = [](const char *text) {
        return [text](QLineEdit &) { QGuiApplication::clipboard()->setText(QString::fromLatin1(text)); };
    };
    using Step = std::function<void(QLineEdit &)>;
    struct Case {
        const char *what;
        QLineEdit *box;
        QList<Step> steps;
        QString expected;
    };
    const QList<Case> cases{
        {"Ctrl+A then typing replaces", w.txtSMSCPort, {key(Qt::Key_A, Qt::ControlModifier), typed("5575")}, "5575"},
        {"Home, Delete", w.txtSMSCPort, {key(Qt::Key_Home), key(Qt::Key_Delete)}, "555"},
        {"Backspace at the end", w.txtSMSCPort, {key(Qt::Key_End), key(Qt::Key_Backspace)}, "555"},
        {"Left then a digit", w.txtSMSCPort, {key(Qt::Key_End), key(Qt::Key_Left), typed("9")}, "55595"},
        {"Right from Home then a digit", w.txtSMSCPort, {key(Qt::Key_Home), key(Qt::Key_Right), typed("7")}, "57555"},
        {"Shift+End selects, a digit replaces", w.txtSMSCPort,
         {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_End, Qt::ShiftModifier), typed("1")}, "51"},
        {"Ctrl+Z undoes", w.txtSMSCPort, {key(Qt::Key_End), typed("12"), key(Qt::Key_Z, Qt::ControlModifier)}, "5555"},
        {"Ctrl+A, Ctrl+C, End, Ctrl+V", w.txtIMEI,
         {key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_C, Qt::ControlModifier), key(Qt::Key_End),
          key(Qt::Key_V, Qt::ControlModifier)},
         "55555555"},
        {"Ctrl+A, Ctrl+X empties", w.txtSMSCPort,
         {key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_X, Qt::ControlModifier)}, ""},
        {"a paste of digits", w.txtIMEI, {clipboard("42"), key(Qt::Key_End), key(Qt::Key_V, Qt::ControlModifier)},
         "555542"},
        {"a paste holding a letter is refused", w.txtIMEI,
         {clipboard("4a2"), key(Qt::Key_End), key(Qt::Key_V, Qt::ControlModifier)}, "5555"},
        {"Shift+Insert pastes under the same check", w.txtIMEI,
         {clipboard("4.2"), key(Qt::Key_End), key(Qt::Key_Insert, Qt::ShiftModifier)}, "5555"},
        {"letters, blanks, signs and points are refused", w.txtSMSCPort, {key(Qt::Key_End), typed("a -.+x")}, "5555"},
        {"the address box takes points but no letters", w.txtSMSCIP,
         {key(Qt::Key_A, Qt::ControlModifier), typed("10.0x.1")}, "10.0.1"},
        {"a paste of a decimal number in the address box", w.txtSMSCIP,
         {clipboard("10.5"), key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_V, Qt::ControlModifier)}, "10.5"},
    };
    for (const Case &c : cases) {
        c.box->setText(c.box == w.txtSMSCIP ? QStringLiteral("127.0.0.1") : QStringLiteral("5555"));
        c.box->setFocus();
        for (const Step &step : c.steps)
            step(*c.box);
        EXPECT_EQ(c.box->text(), c.expected) << c.what;
    }
}

TEST_F(ConfigWindowsTest, EnterInANumericBoxPressesOkAndEscCancels)
{
    onNode(QStringLiteral("AC"));
    for (const Qt::Key pressed : {Qt::Key_Escape, Qt::Key_Return}) {
        frmAccount w(console);
        w.show();
        QApplication::setActiveWindow(&w);
        type(w, "txtName", QStringLiteral("Keyboard"));
        type(w, "txtUserName", QStringLiteral("esme"));
        type(w, "txtSourceAddr", QStringLiteral("12345"));
        w.txtSMSCPort->setFocus();
        QTest::keyClick(w.txtSMSCPort, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.txtSMSCPort, QStringLiteral("2775"));
        QTest::keyClick(w.txtSMSCPort, pressed);
        const bool ok = pressed == Qt::Key_Return;
        EXPECT_FALSE(w.isVisible()) << ok;
        EXPECT_EQ(w.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(NAME, ':', SMSC_PORT) FROM SMS_ACCOUNT")),
                  ok ? QStringList{QStringLiteral("Keyboard:2775")} : QStringList{});
    }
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
