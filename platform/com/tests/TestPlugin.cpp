// A component library for the registry tests. The variant macro decides
// which rule of the contract it breaks.
#include "platform/com/QovaPlugin.h"

#include <QObject>
#include <QString>

#include <cstring>

class CGood : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int ProcMain(const QString &from, const QString &message, const QString &source)
    {
        lastCall = from + QLatin1Char('|') + message + QLatin1Char('|') + source;
        return 1;
    }
    QString lastCall;
};

#if defined(TEST_PLUGIN_WRONGID)
extern "C" Q_DECL_EXPORT const char *qovaPluginInterfaceId() { return "OTHER.ComponentLibrary"; }
extern "C" Q_DECL_EXPORT int qovaPluginVersion() { return QOVA_PLUGIN_VERSION; }
#elif defined(TEST_PLUGIN_WRONGVERSION)
extern "C" Q_DECL_EXPORT const char *qovaPluginInterfaceId() { return QOVA_PLUGIN_INTERFACE_ID; }
extern "C" Q_DECL_EXPORT int qovaPluginVersion() { return QOVA_PLUGIN_VERSION + 1; }
#else
QOVA_PLUGIN_DEFINE_INTERFACE()
#endif

extern "C" Q_DECL_EXPORT const char *const *qovaPluginProgIds()
{
    static const char *const ids[] = {"QovaTest.CGood", "QovaTest.Properties", nullptr};
    return ids;
}

#if !defined(TEST_PLUGIN_NOFACTORY)
extern "C" Q_DECL_EXPORT QObject *qovaPluginCreate(const char *progId)
{
#if defined(TEST_PLUGIN_NOOBJECT)
    if (std::strcmp(progId, "QovaTest.Properties") == 0)
        return nullptr;
#endif
    if (std::strcmp(progId, "QovaTest.CGood") == 0)
        return new CGood;
    if (std::strcmp(progId, "QovaTest.Properties") == 0) {
        auto *properties = new QObject;
        properties->setObjectName(QStringLiteral("Properties"));
        return properties;
    }
    return nullptr;
}
#endif

#include "TestPlugin.moc"
