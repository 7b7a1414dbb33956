/*
 * Keeps the device's clock as an offset from the host's system time, not as a ticking value. A
 * read puts host time plus offset into the registers; a write sets the offset to the written time
 * minus host time. Writing 1500 at host second 1000 gives 500, so a read at second 1010 shows
 * 1510.
 */
#include "sim/ClockBehaviour.h"

#include <chrono>
#include <memory>

#include "core/config/DeviceClock.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

std::int64_t hostSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void installClockBehaviour(VirtualDevice& device) {
    // How far the device's clock is ahead of the host's; shared by the two hooks, which
    // run with the device locked.
    auto offset = std::make_shared<std::int64_t>(0);
    device.onRead(config::kRegDeviceClock, 2, [offset](RegisterMemory& m, std::uint16_t, std::uint16_t) {
        const auto now = static_cast<std::uint32_t>(hostSeconds() + *offset);
        m.setBytes(config::kRegDeviceClock, config::encodeDeviceTime(now));
        return std::optional<std::uint8_t>();
    });
    device.onWrite(config::kRegDeviceClock, 2,
                   [offset](RegisterMemory& m, std::uint16_t reg, std::span<const std::uint8_t> data) {
                       // Half a clock value cannot be decoded, so a write must start at the first
                       // register and bring all 4 bytes.
                       if (reg != config::kRegDeviceClock || data.size() != 4) return std::optional<std::uint8_t>(0x03);
                       *offset = std::int64_t{config::decodeDeviceTime(m.bytes(config::kRegDeviceClock, 2))} - hostSeconds();
                       return std::optional<std::uint8_t>();
                   });
}

}  // namespace zr::sim
