#pragma once

#include "platform/com/QovaPlugin.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstring>
#include <vector>

// The contract of a keyword processor plug-in.
//
// A plug-in is a shared library in the plug-in folder. It carries Qt plug-in
// metadata that names this interface id, the API version and the ProgIDs it
// creates, and exports the component factory of platform/com. The host reads
// the metadata from the file without loading it; only a library whose
// metadata names QOVA_AGENT_INTERFACE_ID, QOVA_AGENT_API_VERSION and the
// requested ProgID is loaded. A library declares both in one source file:
//
//   class DemoFactory : public QObject
//   {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID QOVA_AGENT_INTERFACE_ID FILE "Demo.json")
//   };
//   QOVA_AGENT_PLUGIN_CLASSES(QOVA_AGENT_CLASS("Demo.CDemo", CDemo),
//                             QOVA_AGENT_CLASS("Demo.Properties", Properties))
//
// with Demo.json: {"apiVersion": 1, "progIds": ["Demo.CDemo", "Demo.Properties"]}.
//
// Every call of a plug-in object (creation, Init, ProcMain, destruction)
// comes on the one thread of its keyword processing worker. A plug-in runs
// inside the server process: a crash in it ends the server.
//
// What a plug-in receives: Init the keyword processor's log path; ProcMain
// the sender, the text and the keyword processor's id. IAgentProperties::Show
// is the exception: it receives the server database's DBType word and its
// connection string, password included, so that a property page can reach the
// server database. A property page must never log or show that string.

#define QOVA_AGENT_INTERFACE_ID "ORVANTE.AgentPlugin"
#define QOVA_AGENT_API_VERSION 1

// The class named by SMS_SERVICE.ProgId.
class IAgentPlugin
{
public:
    virtual ~IAgentPlugin() = default;

    // Whether the plug-in has an Init; the host calls Init only then.
    virtual bool hasInit() const = 0;
    // Called once, right after creation, with the keyword processor's log
    // file. An exception reports a wrong implementation: the plug-in is not
    // loaded.
    virtual void Init(const QString &p_logfile) = 0;
    // Called once per message: the sender's number, the whole received text
    // and the keyword processor's id. The host passes copies. The result 1
    // (or a text reading as 1) means processed; anything else failed. An
    // exception counts as an error of the call.
    virtual QVariant ProcMain(QString &pFrom, QString &pMessage, QString &pSource) = 0;
};

// The optional property page of a plug-in library, named by propertiesProgId
// of the plug-in's ProgID. Show runs on the GUI thread; its result is ignored.
class IAgentProperties
{
public:
    virtual ~IAgentProperties() = default;
    virtual QVariant Show(const QString &srvDBType, const QString &srvDBString) = 0;
};

Q_DECLARE_INTERFACE(IAgentPlugin, "ORVANTE.AgentPlugin.IAgentPlugin/1")
Q_DECLARE_INTERFACE(IAgentProperties, "ORVANTE.AgentPlugin.IAgentProperties/1")

// The ProgID of the property page of a plug-in's ProgID: up to and including
// its first ".", then "Properties" ("Demo.CDemo" gives "Demo.Properties"); a
// ProgID without "." gives "Properties".
inline QString propertiesProgId(const QString &progId)
{
    const qsizetype dot = progId.indexOf(QLatin1Char('.'));
    const QString library = dot < 0 ? QString() : progId.left(dot + 1);
    return library + QStringLiteral("Properties");
}

namespace QovaAgent {

struct ClassEntry {
    const char *progId;
    QObject *(*create)();
};

template <class T>
QObject *createObject()
{
    return new T;
}

template <std::size_t N>
const char *const *progIdList(const ClassEntry (&entries)[N])
{
    static const std::vector<const char *> ids = [&] {
        std::vector<const char *> list;
        for (const ClassEntry &entry : entries)
            list.push_back(entry.progId);
        list.push_back(nullptr);
        return list;
    }();
    return ids.data();
}

template <std::size_t N>
QObject *createFrom(const ClassEntry (&entries)[N], const char *progId)
{
    if (!progId)
        return nullptr;
    for (const ClassEntry &entry : entries) {
        if (std::strcmp(entry.progId, progId) == 0) {
            try {
                return entry.create();
            } catch (...) {
                return nullptr;
            }
        }
    }
    return nullptr;
}

} // namespace QovaAgent

#define QOVA_AGENT_CLASS(progId, Class) QovaAgent::ClassEntry{progId, &QovaAgent::createObject<Class>}

// Exports the platform/com component factory for the listed classes.
#define QOVA_AGENT_PLUGIN_CLASSES(...)                                                                             \
    QOVA_PLUGIN_DEFINE_INTERFACE()                                                                                 \
    namespace {                                                                                                    \
    const QovaAgent::ClassEntry qovaAgentClasses[] = {__VA_ARGS__};                                                \
    }                                                                                                              \
    extern "C" Q_DECL_EXPORT const char *const *qovaPluginProgIds()                                                \
    {                                                                                                              \
        return QovaAgent::progIdList(qovaAgentClasses);                                                            \
    }                                                                                                              \
    extern "C" Q_DECL_EXPORT QObject *qovaPluginCreate(const char *progId)                                         \
    {                                                                                                              \
        return QovaAgent::createFrom(qovaAgentClasses, progId);                                                    \
    }
