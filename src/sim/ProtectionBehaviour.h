#pragma once

namespace zr::sim {

class VirtualDevice;
struct DeviceSetup;

// The fuel controller's protection: a level (0 none, 1 settings, 2 settings and card
// list) and an 8-character password. The commands, each selected by its start register:
//   0050 read: the level; write 5: present the password, which unlocks protected writes
//        until protection is restored or the device is switched off
//   0052 write 5: set level and password (refused while a password is set and locked)
//   0054 read 16: the request key (refused without protection)
//   0056 write 4: remove with the password
//   0058 write 16: remove with the response key to the request key (see ResponseKey.h)
//   005A write 1: restore protection
// A wrong password or key, and a protected write while locked, is refused with an
// exception answer. Passwords are never kept in readable registers.
void installProtectionBehaviour(VirtualDevice& device, const DeviceSetup& setup);

}  // namespace zr::sim
