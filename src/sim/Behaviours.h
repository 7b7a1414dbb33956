#pragma once

#include "core/platform/Clock.h"

namespace zr::sim {

class VirtualDevice;

// Gives a device the behaviours of its type beyond plain register memory: the
// configuration block, the card lists, the test register and the firmware loader on
// every served type; protection, the running clock and the event log on fuel
// controllers (their identifier string is plain storage that protection guards); tags on
// the magnetic-tag reader. Called once after the device is made.
void installBehaviours(VirtualDevice& device, platform::Clock& clock);

}  // namespace zr::sim
