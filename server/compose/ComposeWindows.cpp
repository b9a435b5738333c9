#include "server/compose/ComposeWindows.h"

#include "server/compose/frmNewSms.h"
#include "server/console/ConsoleWindows.h"

namespace ComposeWindows {

void install()
{
    ConsoleWindows::registerWindow(QStringLiteral("frmNewSms"),
                                   [](ConsoleRefresh &) { return std::make_unique<frmNewSms>(); });
}

} // namespace ComposeWindows
