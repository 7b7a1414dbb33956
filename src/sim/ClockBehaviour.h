#pragma once

namespace zr::sim {

class VirtualDevice;

// The fuel controller's clock at registers 0020..0021 (Unix time, UTC): it runs from the
// host's time, and a write sets it; reads give the time it shows now.
void installClockBehaviour(VirtualDevice& device);

}  // namespace zr::sim
