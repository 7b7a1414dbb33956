#pragma once

namespace zr::sim {

class VirtualDevice;
struct DeviceSetup;

// The configuration block at register 0032, filled at start with the device's address,
// speed and frame format. A new address takes effect at once (the answer to the write
// still leaves from the old one); a new speed or frame format only after a power cycle.
void installConfigBehaviour(VirtualDevice& device, const DeviceSetup& setup);

}  // namespace zr::sim
