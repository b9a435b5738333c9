#pragma once

// Registers this library's forms with ConsoleWindows at start-up.
namespace ComposeWindows {
void install();
}
