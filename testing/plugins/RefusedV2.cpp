#include "testing/plugins/RefusedAgent.h"

static const bool marked = leaveMarker("RefusedV2");

class CRefused : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    bool hasInit() const override { return false; }
    void Init(const QString &) override {}
    QVariant ProcMain(QString &, QString &, QString &) override { return 1; }
};

class RefusedV2Factory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QOVA_AGENT_INTERFACE_ID FILE "RefusedV2.json")
};

QOVA_AGENT_PLUGIN_CLASSES(QOVA_AGENT_CLASS("Refused.CAgent", CRefused))

#include "RefusedV2.moc"
