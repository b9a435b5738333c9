#include "server/console/ConsoleWindows.h"

#include "server/runtime/Service.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace {

QMutex &tableMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, ConsoleWindows::Factory> &table()
{
    static QHash<QString, ConsoleWindows::Factory> factories;
    return factories;
}

ConsoleWindows::Factory factoryFor(const QString &formName)
{
    QMutexLocker lock(&tableMutex());
    return table().value(formName.toLower());
}

// The windows running modally, innermost last; GUI thread only.
QList<QPointer<QDialog>> &running()
{
    static QList<QPointer<QDialog>> windows;
    return windows;
}

} // namespace

void ConsoleWindows::registerWindow(const QString &formName, Factory factory)
{
    QMutexLocker lock(&tableMutex());
    table().insert(formName.toLower(), std::move(factory));
}

void ConsoleWindows::unregisterWindow(const QString &formName)
{
    QMutexLocker lock(&tableMutex());
    table().remove(formName.toLower());
}

bool ConsoleWindows::isRegistered(const QString &formName)
{
    return static_cast<bool>(factoryFor(formName));
}

bool ConsoleWindows::showModal(const QString &formName, const Properties &properties, ConsoleRefresh &console,
                               QWidget *parent)
{
    const Factory factory = factoryFor(formName);
    std::unique_ptr<QDialog> form = factory ? factory(console) : nullptr;
    if (!form) {
        Service::LogLine(QStringLiteral(" Window %1 is not available.").arg(formName));
        return false;
    }
    if (parent && !form->parent())
        form->setParent(parent, form->windowFlags() | Qt::Dialog);
    for (const auto &[name, value] : properties)
        form->setProperty(name.constData(), value);
    runModal(std::move(form));
    return true;
}

int ConsoleWindows::runModal(std::unique_ptr<QDialog> form)
{
    QPointer<QDialog> open(form.get());
    running().append(open);
    const int result = form->exec();
    running().removeAll(open);
    running().removeAll(nullptr);
    if (!open) {
        // Deleted under its own loop (by its parent): not ours to delete.
        [[maybe_unused]] QDialog *gone = form.release();
        return QDialog::Rejected;
    }
    return result;
}

void ConsoleWindows::closeAll()
{
    const QList<QPointer<QDialog>> windows = running();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it)
            (*it)->reject();
    }
}
