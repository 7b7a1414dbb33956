/*
 * Makes the test register act as looped-back contacts: the write hook keeps the last written word,
 * and the read hook works out the inputs from it and from the fault masks.
 */
#include "sim/TestRegister.h"

#include <memory>

#include "core/link/DeviceType.h"
#include "sim/DeviceRegisters.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {
constexpr std::uint16_t kTestState = 0x8000;
constexpr std::uint16_t kAllInputs = 0x3F;
}  // namespace

void installTestRegister(VirtualDevice& device) {
    const std::uint16_t outputsOn =
        device.typeCode() == link::kTypeTagReader ? std::uint16_t{0x0004} : std::uint16_t{0x0001};
    // Kept apart from the register because each read overwrites the register with the inputs; both
    // hooks share it.
    auto written = std::make_shared<std::uint16_t>(0);
    device.onWrite(kRegTestIo, 1,
                   [written](RegisterMemory& m, std::uint16_t, std::span<const std::uint8_t>) {
                       *written = m.word(kRegTestIo);
                       return std::optional<std::uint8_t>();
                   });
    Faults* faults = &device.faults();
    device.onRead(kRegTestIo, 1,
                  [written, faults, outputsOn](RegisterMemory& m, std::uint16_t, std::uint16_t) {
                      const bool on = (*written & kTestState) && (*written & outputsOn);
                      int inputs = on ? kAllInputs : 0;
                      // With the outputs on, 3F and an open mask of 02 give 3D. The shorted mask
                      // is applied last, so it wins for an input in both masks.
                      inputs &= ~faults->ioOpenInputs.load();
                      inputs |= faults->ioShortedInputs.load();
                      m.setWord(kRegTestIo, static_cast<std::uint16_t>(inputs & kAllInputs));
                      return std::optional<std::uint8_t>();
                  });
}

}  // namespace zr::sim
