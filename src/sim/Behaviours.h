#pragma once

#include "core/platform/Clock.h"

namespace zr::sim {

class VirtualDevice;

// Gives a device the behaviours of its type beyond plain register memory (the fuel
// controller's running clock, ...). Called once after the device is made.
void installBehaviours(VirtualDevice& device, platform::Clock& clock);

}  // namespace zr::sim
