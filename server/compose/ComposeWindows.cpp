#include "server/compose/ComposeWindows.h"

#include "server/console/ConsoleWindows.h"

namespace ComposeWindows {

void install()
{
}

} // namespace ComposeWindows
