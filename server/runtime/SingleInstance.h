#pragma once

#include <QString>

#include <memory>

class QLocalServer;

// One running copy per program folder: a local socket named after the
// canonical folder, so two installations never meet. A socket left by a
// copy that died is removed.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programFolder);
    ~SingleInstance();

    static QString serverName(const QString &programFolder);

    // True when another copy answers; otherwise this copy takes the name.
    bool anotherInstanceRunning();

private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};
