#pragma once

namespace zr::sim {

class VirtualDevice;

// The device's firmware loader: the image header puts the device into its loader, the
// blocks are checked (offset, length, CRC-32) and kept, and the restart command with the
// restart code starts the new firmware, whose version text the device then reports. A
// device in its loader answers the broadcast search probe with its address, its type
// code and the search signature, and no Modbus request at all. Called once after the
// device is made; the loader's faults are in Faults.
void installLoaderBehaviour(VirtualDevice& device);

}  // namespace zr::sim
