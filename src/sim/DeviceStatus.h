#pragma once

#include <cstdint>

#include "core/platform/Clock.h"

namespace zr::sim {

class VirtualDevice;

// What a device shows through its status registers: the card on the reader, the fuel
// controller's pulse counter and its running clock.

// Puts a card on the reader: the new-card block reports it in the device's form
// (0 dotted, 1 hexadecimal, 2 decimal) until it is taken away.
void presentCard(VirtualDevice& device, std::uint64_t number, int deviceForm);
void removeCard(VirtualDevice& device);

void setPulseCounter(VirtualDevice& device, std::int32_t pulses);

// The fuel controller's clock: seconds since 1970 that run on with the host's clock.
// Writing the clock registers sets it; reading gives the running value.
void installDeviceClock(VirtualDevice& device, platform::Clock& clock);

}  // namespace zr::sim
