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

namespace zr::platform {

// Ports named in ZRCONF_EXTRA_PORTS (separated by ':' on POSIX, ';' on Windows), for
// ports that the system does not list: a simulated device's pseudo-terminal, a
// /dev/serial/by-id link, a network port (whose own colons do not separate). Only local
// ports that exist and network addresses that are valid are given.
std::vector<std::string> extraPorts();

// The system's ports and the extra ones, sorted as plain text.
std::vector<std::string> listPortsWithExtras();

// The entry to select after listing: the remembered name (exactly, letter case
// included); else the first extra port; else the first entry; -1 for an empty list.
int choosePort(const std::vector<std::string>& names, const std::string& remembered,
               const std::vector<std::string>& extras);

}  // namespace zr::platform
