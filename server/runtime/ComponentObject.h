#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class Apartment;
class ComRegistry;
class ServerHost;

// One object of a server program, made by ProgID on an apartment thread of
// the program's host. Members are called by name on the object's thread and
// wait for it; arguments are converted to the member's own parameter types,
// so the object needs only to declare its members invokable (Q_INVOKABLE,
// slots or properties). A failed call throws ErrorException on the caller's
// thread. Releasing the object stops it and joins its thread.
class ComponentObject
{
public:
    // Null when the ProgID cannot be created (not registered, or its factory
    // failed); *reason then says why.
    static std::shared_ptr<ComponentObject> create(const std::shared_ptr<ServerHost> &host, const ComRegistry &registry,
                                                   const QString &progId, QString *reason = nullptr);
    ~ComponentObject();

    ComponentObject(const ComponentObject &) = delete;
    ComponentObject &operator=(const ComponentObject &) = delete;

    QString progId() const { return m_progId; }
    std::shared_ptr<ServerHost> host() const { return m_host; }

    // The member's result (invalid for a void member).
    QVariant call(const char *member, const QVariantList &arguments = {});
    // A property, or a member of that name without arguments.
    QVariant get(const char *name);
    // A writable property, or a member of that name (or "set" + name) with
    // one argument.
    void set(const char *name, const QVariant &value);

    // The same calls on an object of the caller's own thread.
    static QVariant invoke(QObject &object, const char *member, const QVariantList &arguments);
    static QVariant read(QObject &object, const char *name);
    static void write(QObject &object, const char *name, const QVariant &value);

private:
    ComponentObject(std::shared_ptr<ServerHost> host, std::shared_ptr<Apartment> apartment, const QString &progId);

    std::shared_ptr<ServerHost> m_host;
    std::shared_ptr<Apartment> m_apartment;
    QString m_progId;
};
