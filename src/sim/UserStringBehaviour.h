#pragma once

namespace zr::sim {

class VirtualDevice;

// The fuel controller's identifier string, 64 bytes at register 7FBC. The device keeps it
// in one flash page and takes it only as a whole: a write of part of it is refused.
void installUserStringBehaviour(VirtualDevice& device);

}  // namespace zr::sim
