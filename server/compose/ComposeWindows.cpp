#include "server/compose/ComposeWindows.h"

#include "server/compose/frmNewSms.h"
#include "server/compose/frmPurgeDeleted.h"
#include "server/compose/frmReport.h"
#include "server/console/ConsoleWindows.h"

namespace ComposeWindows {

void install()
{
    ConsoleWindows::registerWindow(QStringLiteral("frmNewSms"),
                                   [](ConsoleRefresh &) { return std::make_unique<frmNewSms>(); });
    ConsoleWindows::registerWindow(QStringLiteral("frmReport"),
                                   [](ConsoleRefresh &) { return std::make_unique<frmReport>(); });
    ConsoleWindows::registerWindow(QStringLiteral("frmPurgeDeleted"),
                                   [](ConsoleRefresh &) { return std::make_unique<frmPurgeDeleted>(); });
}

} // namespace ComposeWindows
