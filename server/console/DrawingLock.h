#pragma once

#include <QPointer>
#include <QWidget>

// Suspends a window's drawing for a scope, so a rebuild is painted once;
// nested locks leave drawing to the outermost one.
class DrawingLock
{
public:
    explicit DrawingLock(QWidget *window) : m_window(window), m_wasEnabled(window->updatesEnabled())
    {
        window->setUpdatesEnabled(false);
    }
    ~DrawingLock()
    {
        if (m_window)
            m_window->setUpdatesEnabled(m_wasEnabled);
    }
    DrawingLock(const DrawingLock &) = delete;
    DrawingLock &operator=(const DrawingLock &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled;
};
