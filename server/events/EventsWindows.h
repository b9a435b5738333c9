#pragma once

// Registers the alert task editor and the event view with the console's
// window table, under the names its record commands open.
namespace EventsWindows {
void install();
}
