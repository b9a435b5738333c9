#pragma once

// Registers, under their ProgIDs, small invokable front objects for the
// server classes linked into QOVA whose members are plain C++ members, so
// that the runtime reaches every component by member name.
namespace ComponentBridges {
void install();
}
