#include "server/config/ConfigWindows.h"

#include "server/config/frmAccount.h"
#include "server/config/frmJob.h"
#include "server/config/frmMessageProcessor.h"
#include "server/config/frmService.h"
#include "server/config/frmUser.h"
#include "server/console/ConsoleWindows.h"

void ConfigWindows::install()
{
    ConsoleWindows::registerWindow(QStringLiteral("frmAccount"), [](ConsoleRefresh &console) {
        return std::make_unique<frmAccount>(console);
    });
    ConsoleWindows::registerWindow(QStringLiteral("frmUser"), [](ConsoleRefresh &console) {
        return std::make_unique<frmUser>(console);
    });
    ConsoleWindows::registerWindow(QStringLiteral("frmService"), [](ConsoleRefresh &console) {
        return std::make_unique<frmService>(console);
    });
    ConsoleWindows::registerWindow(QStringLiteral("frmMessageProcessor"), [](ConsoleRefresh &console) {
        return std::make_unique<frmMessageProcessor>(console);
    });
    ConsoleWindows::registerWindow(QStringLiteral("frmJob"), [](ConsoleRefresh &console) {
        return std::make_unique<frmJob>(console);
    });
}
