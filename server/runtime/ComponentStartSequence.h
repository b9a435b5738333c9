#pragma once

#include <QString>

#include <functional>

// What the splash window runs three seconds after it is shown: reset the
// states of the last run, start the automatic connections and jobs, offer
// and create the default records, start the ERP occurrence job, read the
// shut-down schedule, start the message processor, load the notification
// icon and the hidden console. Every step is guarded: a failure writes its
// error block and the next step runs. A shut-down that comes while the start
// runs ends it before its next step.
class ComponentStartSequence
{
public:
    struct Hooks {
        std::function<void(const QString &text)> showProgress; // the splash label
        std::function<void()> loadTray;
        std::function<void()> loadConsole;
    };

    explicit ComponentStartSequence(Hooks hooks) : m_hooks(std::move(hooks)) {}

    void run();

private:
    void show(const QString &text);
    bool shutDownBegun();
    template <class F>
    void guarded(F &&step);
    void startConnections();
    void startJobs();

    Hooks m_hooks;
    bool m_abandoned = false; // the line saying so is written
};
