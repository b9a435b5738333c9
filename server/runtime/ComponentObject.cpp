#include "server/runtime/ComponentObject.h"

#include "common/ErrorRecord.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>

#include <array>

namespace {

constexpr qint32 NoSuchMember = 438;

[[noreturn]] void noMember(const QObject &object, const char *name)
{
    throw ErrorException(NoSuchMember, QStringLiteral("Object doesn't support this property or method"),
                         QString::fromLatin1(object.metaObject()->className()) + u'.' + QString::fromLatin1(name));
}

QMetaMethod findMethod(const QObject &object, const QByteArray &name, int argumentCount)
{
    const QMetaObject *meta = object.metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() == name && m.parameterCount() == argumentCount
            && (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot))
            return m;
    }
    return {};
}

} // namespace

std::shared_ptr<ComponentObject> ComponentObject::create(const std::shared_ptr<ServerHost> &host,
                                                         const ComRegistry &registry, const QString &progId,
                                                         QString *reason)
{
    if (!host) {
        if (reason)
            *reason = QStringLiteral("no server host");
        return nullptr;
    }
    auto factoryError = std::make_shared<QString>();
    std::shared_ptr<Apartment> apartment = host->createApartment(
        [&registry, progId, factoryError]() -> std::unique_ptr<QObject> {
            std::unique_ptr<QObject> object = registry.create(progId, factoryError.get());
            return object;
        },
        progId);
    if (!apartment || !apartment->isRunning()) {
        if (reason)
            *reason = factoryError->isEmpty() ? (apartment ? apartment->errorString() : QStringLiteral("host ended"))
                                              : *factoryError;
        return nullptr;
    }
    return std::shared_ptr<ComponentObject>(new ComponentObject(host, std::move(apartment), progId));
}

ComponentObject::ComponentObject(std::shared_ptr<ServerHost> host, std::shared_ptr<Apartment> apartment,
                                 const QString &progId)
    : m_host(std::move(host)), m_apartment(std::move(apartment)), m_progId(progId)
{
}

ComponentObject::~ComponentObject()
{
    if (m_host && !m_host->releaseApartment(m_apartment))
        m_apartment->stop();
}

QVariant ComponentObject::call(const char *member, const QVariantList &arguments)
{
    auto result = m_apartment->tryCall<QObject>([&](QObject &o) { return invoke(o, member, arguments); });
    if (!result.ok)
        throw ErrorException(result.error);
    return result.value;
}

QVariant ComponentObject::get(const char *name)
{
    auto result = m_apartment->tryCall<QObject>([&](QObject &o) { return read(o, name); });
    if (!result.ok)
        throw ErrorException(result.error);
    return result.value;
}

void ComponentObject::set(const char *name, const QVariant &value)
{
    auto result = m_apartment->tryCall<QObject>([&](QObject &o) { write(o, name, value); });
    if (!result.ok)
        throw ErrorException(result.error);
}

QVariant ComponentObject::invoke(QObject &object, const char *member, const QVariantList &arguments)
{
    if (arguments.size() > 10)
        noMember(object, member);
    const QMetaMethod method = findMethod(object, QByteArray(member), int(arguments.size()));
    if (!method.isValid())
        noMember(object, member);

    // Each argument converted to the member's own parameter type.
    std::array<QVariant, 10> values;
    std::array<QGenericArgument, 10> args;
    const QList<QByteArray> typeNames = method.parameterTypes();
    for (int i = 0; i < int(arguments.size()); ++i) {
        const QMetaType type = method.parameterMetaType(i);
        values[i] = arguments.at(i);
        if (values[i].metaType() != type && !values[i].convert(type))
            values[i] = QVariant(type);
        args[i] = QGenericArgument(typeNames.at(i).constData(), values[i].constData());
    }
    const QMetaType returnType = method.returnMetaType();
    QVariant returned;
    QGenericReturnArgument ret;
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        returned = QVariant(returnType);
        ret = QGenericReturnArgument(method.typeName(), returned.data());
    }
    if (!method.invoke(&object, Qt::DirectConnection, ret, args[0], args[1], args[2], args[3], args[4], args[5],
                       args[6], args[7], args[8], args[9]))
        noMember(object, member);
    return returned;
}

QVariant ComponentObject::read(QObject &object, const char *name)
{
    const int index = object.metaObject()->indexOfProperty(name);
    if (index >= 0 && object.metaObject()->property(index).isReadable())
        return object.metaObject()->property(index).read(&object);
    return invoke(object, name, {});
}

void ComponentObject::write(QObject &object, const char *name, const QVariant &value)
{
    const int index = object.metaObject()->indexOfProperty(name);
    if (index >= 0 && object.metaObject()->property(index).isWritable()) {
        if (!object.metaObject()->property(index).write(&object, value))
            noMember(object, name);
        return;
    }
    const QByteArray setter = QByteArray("set") + name;
    if (findMethod(object, setter, 1).isValid()) {
        invoke(object, setter.constData(), {value});
        return;
    }
    invoke(object, name, {value});
}
