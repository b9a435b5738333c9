#pragma once

#include "server/console/ConsoleRefresh.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

// The console's door to the windows of the other window libraries (editors,
// composer, clean-up), which it reaches by form name only. Each library's
// install() registers its forms at start-up; the console opens a fresh form
// per call, sets the record-naming properties in order, runs it modally and
// releases it. The console's own dialogs run through it too, so that the
// shut-down can close every window the console has open.
class ConsoleWindows
{
public:
    using Factory = std::function<std::unique_ptr<QDialog>(ConsoleRefresh &)>;
    using Properties = std::vector<std::pair<QByteArray, QVariant>>;

    static void registerWindow(const QString &formName, Factory factory);
    static void unregisterWindow(const QString &formName);
    static bool isRegistered(const QString &formName);

    // Makes the form, sets each property by name (QObject::setProperty, in
    // the given order), exec()s it and releases it. An unregistered name logs
    // " Window <name> is not available." in the server log and returns false.
    static bool showModal(const QString &formName, const Properties &properties, ConsoleRefresh &console,
                          QWidget *parent = nullptr);

    // Runs the window modally and releases it once its loop has returned,
    // unless it was deleted meanwhile. exec()'s result.
    static int runModal(std::unique_ptr<QDialog> form);

    // The shut-down: rejects every window runModal is running, the last
    // opened first. Their loops return as control unwinds to them.
    static void closeAll();
};
