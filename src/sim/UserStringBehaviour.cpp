/*
 * Holds the identifier string's registers and accepts only writes that cover exactly the whole
 * string.
 */
#include "sim/UserStringBehaviour.h"

#include "core/services/UserString.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void installUserStringBehaviour(VirtualDevice& device) {
    device.withMemory([](RegisterMemory& m) { m.hold(services::kRegUserString, services::kUserStringRegisters); });
    device.onWrite(services::kRegUserString, services::kUserStringRegisters,
                   [](RegisterMemory&, std::uint16_t reg, std::span<const std::uint8_t> data) {
                       // The hook runs for any overlapping write, so start and length are both
                       // checked; a refusal makes the device restore the old bytes.
                       const bool whole = reg == services::kRegUserString && data.size() == services::kUserStringBytes;
                       return whole ? std::optional<std::uint8_t>() : std::optional<std::uint8_t>(0x03);
                   });
}

}  // namespace zr::sim
