#include "server/events/EventsWindows.h"

#include "server/console/ConsoleWindows.h"
#include "server/events/frmRemoteEvent.h"
#include "server/events/frmRemoteEventTask.h"

void EventsWindows::install()
{
    ConsoleWindows::registerWindow(QStringLiteral("frmRemoteEventTask"), [](ConsoleRefresh &console) {
        return std::make_unique<frmRemoteEventTask>(console);
    });
    ConsoleWindows::registerWindow(QStringLiteral("frmRemoteEvent"),
                                   [](ConsoleRefresh &) { return std::make_unique<frmRemoteEvent>(); });
}
