#include "testing/plugins/RefusedAgent.h"

static const bool marked = leaveMarker("RefusedWrongId");

class CRefused : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    bool hasInit() const override { return false; }
    void Init(const QString &) override {}
    QVariant ProcMain(QString &, QString &, QString &) override { return 1; }
};

class RefusedWrongIdFactory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "OTHER.AgentPlugin" FILE "RefusedAgent.json")
};

QOVA_AGENT_PLUGIN_CLASSES(QOVA_AGENT_CLASS("Refused.CAgent", CRefused))

#include "RefusedWrongId.moc"
