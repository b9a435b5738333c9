#pragma once

#include "agents/include/AgentPlugin.h"

#include <QObject>

// The Demo plug-in's property page. Show ignores both arguments (the server
// connection string among them) and opens the window modeless, without an
// owner; the window deletes itself when closed.
class Properties : public QObject, public IAgentProperties
{
    Q_OBJECT
    Q_INTERFACES(IAgentProperties)

public:
    QVariant Show(const QString &srvDBType, const QString &srvDBString) override;
};
