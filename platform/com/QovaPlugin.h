#pragma once

#include <QtGlobal>

class QObject;

// The contract of a component library (a keyword processor plug-in): a shared
// library in the plug-in folder that exports these four C functions. The host
// checks the interface id and version before it creates anything, and keeps
// the library loaded for the rest of the process, so the objects it created
// may be deleted by the host at any time.
//
// A library defines the first two with QOVA_PLUGIN_DEFINE_INTERFACE() and
// writes the other two itself:
//
//   QOVA_PLUGIN_DEFINE_INTERFACE()
//   extern "C" Q_DECL_EXPORT const char *const *qovaPluginProgIds()
//   {
//       static const char *const ids[] = {"Demo.CDemo", "Demo.Properties", nullptr};
//       return ids;
//   }
//   extern "C" Q_DECL_EXPORT QObject *qovaPluginCreate(const char *progId) { ... }
//
// Members the host reaches by name (Init, ProcMain, Show) are Q_INVOKABLE.

#define QOVA_PLUGIN_INTERFACE_ID "ORVANTE.ComponentLibrary"
#define QOVA_PLUGIN_VERSION 1

extern "C" {
// QOVA_PLUGIN_INTERFACE_ID as the library was built.
Q_DECL_EXPORT const char *qovaPluginInterfaceId();
// QOVA_PLUGIN_VERSION as the library was built.
Q_DECL_EXPORT int qovaPluginVersion();
// The ProgIDs the library creates (UTF-8), ended by a null pointer.
Q_DECL_EXPORT const char *const *qovaPluginProgIds();
// A new object of the ProgID, owned by the caller; null for a ProgID the
// library does not create. Must not throw.
Q_DECL_EXPORT QObject *qovaPluginCreate(const char *progId);
}

namespace QovaPlugin {
using InterfaceIdFunction = const char *(*)();
using VersionFunction = int (*)();
using ProgIdsFunction = const char *const *(*)();
using CreateFunction = QObject *(*)(const char *progId);

inline constexpr char InterfaceIdSymbol[] = "qovaPluginInterfaceId";
inline constexpr char VersionSymbol[] = "qovaPluginVersion";
inline constexpr char ProgIdsSymbol[] = "qovaPluginProgIds";
inline constexpr char CreateSymbol[] = "qovaPluginCreate";
} // namespace QovaPlugin

#define QOVA_PLUGIN_DEFINE_INTERFACE()                                                                             \
    extern "C" Q_DECL_EXPORT const char *qovaPluginInterfaceId() { return QOVA_PLUGIN_INTERFACE_ID; }          \
    extern "C" Q_DECL_EXPORT int qovaPluginVersion() { return QOVA_PLUGIN_VERSION; }
