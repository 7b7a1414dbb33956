#pragma once

namespace zr::sim {

class VirtualDevice;

// The test register 001C of the input/output test, with the device's outputs looped
// back to its six inputs as the program's wiring lines tell the user. A write with bit
// 15 set puts the device into its test state and drives the outputs: bit 0 (bit 2 on
// the magnetic-tag reader) switches them on. A read gives the inputs, bit 0 input 1 to
// bit 5 input 6: all closed while the outputs are on, all open otherwise (and outside
// the test state). The faults `ioOpenInputs` and `ioShortedInputs` hold chosen inputs
// open or closed whatever the outputs do.
void installTestRegister(VirtualDevice& device);

}  // namespace zr::sim
