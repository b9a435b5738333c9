#include "platform/sink/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct BoxCase {
    int style;
    QList<QMessageBox::StandardButton> buttons; // in order
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton press;
    int expected;
};

struct SeenBox {
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString title;
    QString text;
};

// Looks for the box once it is up, records it and presses a button.
void pressWhenShown(QMessageBox::StandardButton press, std::optional<SeenBox> &seen)
{
    QTimer::singleShot(0, [press, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            pressWhenShown(press, seen); // not up yet
            return;
        }
        SeenBox s;
        s.buttons = box->standardButtons();
        s.icon = box->icon();
        s.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        s.title = box->windowTitle();
        s.text = box->text();
        seen = s;
        if (QAbstractButton *button = box->button(press))
            button->click();
        else
            box->reject();
    });
}

TEST(QtMessageSinkTest, ShowsTheBoxOfTheStyleOnTheGuiThread)
{
    using S = MessageSink;
    using B = QMessageBox;
    const BoxCase cases[] = {
        {S::OkOnly | S::Exclamation, {B::Ok}, B::Warning, B::Ok, B::Ok, S::Ok},
        {S::OkCancel | S::Information | S::DefaultButton2, {B::Ok, B::Cancel}, B::Information, B::Cancel, B::Ok, S::Ok},
        {S::AbortRetryIgnore | S::Critical | S::DefaultButton3, {B::Abort, B::Retry, B::Ignore}, B::Critical, B::Ignore, B::Retry, S::Retry},
        {S::YesNoCancel | S::Question, {B::Yes, B::No, B::Cancel}, B::Question, B::Yes, B::Cancel, S::Cancel},
        {S::YesNo | S::Question | S::DefaultButton2, {B::Yes, B::No}, B::Question, B::No, B::Yes, S::Yes},
        {S::RetryCancel | S::Critical, {B::Retry, B::Cancel}, B::Critical, B::Retry, B::Cancel, S::Cancel},
        {S::YesNo, {B::Yes, B::No}, B::NoIcon, B::Yes, B::No, S::No},
    };
    QtMessageSink sink;
    for (const BoxCase &c : cases) {
        std::optional<SeenBox> seen;
        pressWhenShown(c.press, seen);
        const int result = sink.show("Question text", c.style);
        ASSERT_TRUE(seen.has_value()) << "style " << c.style;
        QMessageBox::StandardButtons expectedButtons;
        for (auto b : c.buttons)
            expectedButtons |= b;
        EXPECT_EQ(seen->buttons, expectedButtons) << "style " << c.style;
        EXPECT_EQ(seen->icon, c.icon) << "style " << c.style;
        EXPECT_EQ(seen->defaultButton, c.defaultButton) << "style " << c.style;
        EXPECT_EQ(seen->title, "ORVANTE Notification Server");
        EXPECT_EQ(seen->text, "Question text");
        EXPECT_EQ(result, c.expected) << "style " << c.style;
    }

    std::optional<SeenBox> seen;
    pressWhenShown(QMessageBox::Ok, seen);
    sink.show("Own title", MessageSink::Information, "Message Report");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "Message Report");
}

// Nobody's answer is made up: a box that closes without a button pressed
// answers its way out, whatever its default button.
TEST(QtMessageSinkTest, ABoxClosedWithoutAButtonAnswersItsWayOut)
{
    using S = MessageSink;
    struct Case {
        int style;
        int expected;
    };
    const Case cases[] = {
        {S::YesNo | S::Question, S::No},
        {S::YesNo, S::No},
        {S::YesNoCancel | S::Exclamation, S::Cancel},
        {S::OkCancel, S::Cancel},
        {S::RetryCancel | S::Critical, S::Cancel},
        {S::AbortRetryIgnore | S::DefaultButton3, S::Abort},
        {S::OkOnly | S::Information, S::Ok},
    };
    enum class Closing { Reject, Escape };
    QtMessageSink sink;
    for (const Case &c : cases) {
        for (Closing closing : {Closing::Reject, Closing::Escape}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style
                                            << (closing == Closing::Reject ? " reject" : " Esc"));
            EXPECT_EQ(S::wayOutResult(c.style), c.expected);
            bool closed = false;
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                closed = true;
                if (closing == Closing::Reject)
                    box->reject();
                else
                    QTest::keyClick(box, Qt::Key_Escape);
                if (box->isVisible()) // a box without a way out for Esc
                    box->reject();
            });
            EXPECT_EQ(sink.show("Question text", c.style), c.expected);
            EXPECT_TRUE(closed);
        }
    }
}

// Once the program's exit has begun a box is answered its way out without
// being shown: after QCoreApplication::exit() its loop would return at once,
// and after closeAll() it is not even opened. closeAll() closes the box open.
TEST(QtMessageSinkTest, OnceTheExitBeganBoxesAnswerTheirWayOutUnshown)
{
    QtMessageSink sink;
    QStringList logged;
    sink.fallback().setCallback([&](const QString &text, int, const QString &) { logged.append(text); });
    // Any box that shows but the one open at closeAll() is answered Yes here.
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->text() != QLatin1String("Open at the close")) {
            shown.append(box->text());
            box->button(QMessageBox::Yes)->click(); // an answer nobody gave
        }
    });
    watch.start(0);

    int afterExit = 0;
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        afterExit = sink.show("After the exit", MessageSink::YesNo | MessageSink::Question);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(afterExit, MessageSink::No);

    // The box open at closeAll() closes; the one asked after it never opens.
    int later = 0;
    bool closedBySink = false;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        sink.closeAll();
        closedBySink = !box->isVisible();
        if (!closedBySink)
            box->close();
        later = sink.show("Asked after", MessageSink::YesNoCancel);
    });
    EXPECT_EQ(sink.show("Open at the close", MessageSink::YesNo | MessageSink::Question), MessageSink::No);
    EXPECT_TRUE(closedBySink);
    EXPECT_EQ(later, MessageSink::Cancel);
    EXPECT_EQ(logged, QStringList{"Asked after"});

    EXPECT_EQ(sink.show("After the close", MessageSink::YesNo), MessageSink::No);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty()) << "shown: " << shown.join(", ").toStdString();
    EXPECT_EQ(logged, (QStringList{"Asked after", "After the close"}));
}

TEST(QtMessageSinkTest, WorkerThreadGetsTheDefaultAtOnceWithoutABox)
{
    QtMessageSink sink;
    QStringList logged;
    QThread *loggedOn = nullptr;
    sink.fallback().setCallback([&](const QString &text, int, const QString &) {
        logged.append(text);
        loggedOn = QThread::currentThread();
    });

    struct Case {
        int style;
        int expected;
    };
    const Case cases[] = {
        {MessageSink::YesNo | MessageSink::Question | MessageSink::DefaultButton2, MessageSink::No},
        {MessageSink::YesNoCancel, MessageSink::Yes},
        {MessageSink::Exclamation, MessageSink::Ok},
    };
    QList<int> results;
    // The GUI thread waits for the worker without running its event loop: a
    // sink that posted to the GUI thread and waited would never return.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (const Case &c : cases)
            results.append(sink.show("From a worker", c.style));
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30000)));

    ASSERT_EQ(results.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(results[i], cases[i].expected);
    EXPECT_EQ(logged.size(), 3);
    EXPECT_EQ(loggedOn, worker.get());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

} // namespace
