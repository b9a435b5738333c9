#pragma once

// Registers the configuration editors under their form names with the
// console's window table.
namespace ConfigWindows {
void install();
}
