#pragma once

#include <string>
#include <vector>

namespace zr::platform {

// The serial ports of this computer, sorted as plain text (so COM10 comes before COM2,
// /dev/ttyS10 before /dev/ttyS2). On Linux: tty devices that sit on real hardware
// (USB adapters, on-board UARTs), by their /dev path. On Windows: the port names of
// the SERIALCOMM device map.
std::vector<std::string> listPorts();

// Sorts names as plain text and drops repeats.
void sortPortNames(std::vector<std::string>& names);

}  // namespace zr::platform
