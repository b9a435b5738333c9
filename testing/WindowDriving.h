#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Drives the modal windows the code under test opens: `step` runs on the
// next modal dialog of type T once it shows (inside the dialog's own event
// loop). Pending drivers end with the object.
class ModalDriver
{
public:
    template <class T>
    void on(std::function<void(T &)> step)
    {
        auto *timer = new QTimer(&m_owner);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                step(*dialog);
            }
        });
        timer->start();
    }

private:
    QObject m_owner;
};

// A control of a window by its name; a failed expectation when it is absent.
template <class T>
T *control(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

inline void click(QWidget &window, const char *name)
{
    control<QAbstractButton>(window, name)->click();
}
