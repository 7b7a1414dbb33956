/*
 * Sets what a device shows in its status registers. The card and the pulse counter are stored once
 * and stay until changed, while the clock is worked out at each read from the host's time plus an
 * offset that the write hook sets.
 */
#include "sim/DeviceStatus.h"

#include <chrono>
#include <memory>

#include "core/cards/NewCards.h"
#include "sim/DeviceRegisters.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void presentCard(VirtualDevice& device, std::uint64_t number, int deviceForm) {
    const auto block = cards::encodeNewCardBlock(number, deviceForm);
    device.withMemory([&](RegisterMemory& m) {
        m.setBytes(kRegNewCard, block);
        return 0;
    });
}

// Number 0 in form 0 stands for an empty reader.
void removeCard(VirtualDevice& device) { presentCard(device, 0, 0); }

void setPulseCounter(VirtualDevice& device, std::int32_t pulses) {
    device.withMemory([&](RegisterMemory& m) {
        // The cast keeps the bit pattern, so -1 is stored as FFFFFFFF.
        m.setDword(kRegPulseCounter, static_cast<std::uint32_t>(pulses));
        return 0;
    });
}

void installDeviceClock(VirtualDevice& device, platform::Clock& clock) {
    // Seconds the device's clock runs ahead of the host's.
    auto offset = std::make_shared<std::int64_t>(0);
    // The clock is captured by reference and must live as long as the device's hooks.
    auto hostSeconds = [&clock] {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.wallNow().time_since_epoch()).count();
    };
    device.onRead(kRegClock, 2, [offset, hostSeconds](RegisterMemory& m, std::uint16_t, std::uint16_t) {
        m.setDword(kRegClock, static_cast<std::uint32_t>(hostSeconds() + *offset));
        return std::optional<std::uint8_t>();
    });
    device.onWrite(kRegClock, 2, [offset, hostSeconds](RegisterMemory& m, std::uint16_t, std::span<const std::uint8_t>) {
        *offset = static_cast<std::int32_t>(m.dword(kRegClock)) - hostSeconds();
        return std::optional<std::uint8_t>();
    });
}

}  // namespace zr::sim
