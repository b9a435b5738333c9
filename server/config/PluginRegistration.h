#pragma once

#include <QString>

class ComRegistry;

// A keyword processor library's registration in the component table, and
// the test whether its ProgID can be created now. Libraries the plug-in
// loader refuses are never loaded; a refusal's reason goes to the server log.
class PluginRegistration
{
public:
    explicit PluginRegistration(const ComRegistry &registry);

    // An object of the ProgID made from its checked library and released at
    // once, without a call.
    bool IsRegistered(const QString &progId) const;
    void registerLibrary(const QString &path) const;
    void unregisterLibrary(const QString &path) const;

private:
    const ComRegistry &m_registry;
};
