#include "server/compose/ComposeWindows.h"
#include "server/config/ConfigWindows.h"
#include "server/events/EventsWindows.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ServerApplication.h"

#include <QApplication>

// The management program: no command line; a server without a display runs
// on the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ComponentBridges::install();
    ComposeWindows::install();
    ConfigWindows::install();
    EventsWindows::install();
    ServerApplication server;
    if (!server.start())
        return 1;
    return app.exec();
}
