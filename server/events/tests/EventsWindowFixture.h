#pragma once

#include "../../console/tests/CommandsFixture.h"
#include "TableRows.h"

#include "server/console/ConsoleWindows.h"
#include "server/console/RecordCommands.h"
#include "server/events/EventsWindows.h"
#include "testing/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// The alert task windows opened as the console opens them, on a database of
// the test's own, with the console user as an administrator.
class EventsWindowFixture : public CommandsFixture
{
public:
    // Runs `act` on the next modal window once it is up; a window of another
    // kind is closed, so a test that went wrong ends instead of waiting.
    template <class T>
    static void whenShown(std::function<void(T &)> act);

protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN) VALUES (1, 'SYSTEM', 'System', 'x', 1), "
                  "(2, 'ADMIN', 'Admin', 'x', 1)");
        EventsWindows::install();
        commands = std::make_unique<RecordCommands>(console, nullptr);
    }
    void TearDown() override
    {
        commands.reset();
        ConsoleWindows::unregisterWindow("frmRemoteEventTask");
        ConsoleWindows::unregisterWindow("frmRemoteEvent");
        CommandsFixture::TearDown();
    }

    template <class T = QWidget>
    static T *control(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    QStringList rows(const QString &sql) { return tableRows(db(), sql); }

    std::unique_ptr<RecordCommands> commands;
};

template <class T>
void EventsWindowFixture::whenShown(std::function<void(T &)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        T *window = qobject_cast<T *>(modal);
        if (!window) {
            ADD_FAILURE() << "expected modal " << T::staticMetaObject.className() << ", got "
                          << (modal ? modal->metaObject()->className() : "none");
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        act(*window);
    });
}
