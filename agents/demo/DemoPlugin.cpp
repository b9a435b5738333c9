// The factory and metadata of the Demo plug-in library.
#include "agents/demo/CDemo.h"
#include "agents/demo/Properties.h"

class DemoFactory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QOVA_AGENT_INTERFACE_ID FILE "Demo.json")
};

QOVA_AGENT_PLUGIN_CLASSES(QOVA_AGENT_CLASS("Demo.CDemo", CDemo), QOVA_AGENT_CLASS("Demo.Properties", Properties))

#include "DemoPlugin.moc"
