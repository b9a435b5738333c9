#include "server/console/ConsoleWindows.h"

#include "server/runtime/Service.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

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
    form->exec();
    return true;
}
