#pragma once

namespace zr::sim {

class VirtualDevice;
struct DeviceSpec;

// Gives a new device the behaviours of its type: the configuration block on every served
// type; protection, the clock and the identifier string on fuel controllers.
void installDeviceBehaviours(VirtualDevice& device, const DeviceSpec& spec);

}  // namespace zr::sim
