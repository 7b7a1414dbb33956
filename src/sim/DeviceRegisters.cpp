/*
 * Marks the register ranges a device holds, each as first register and count: one set common to
 * the types, then four more for fuel controllers.
 */
#include "sim/DeviceRegisters.h"

#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "sim/RegisterMemory.h"

namespace zr::sim {

void holdDeviceRegisters(RegisterMemory& memory, std::uint8_t typeCode) {
    const bool fuel = link::familyOf(typeCode) == link::Family::FuelController;
    memory.hold(kRegNewCard, 4);
    memory.hold(link::kRegSerial, 2);
    memory.hold(link::kRegTypeCaps, 1);
    memory.hold(link::kRegVersion, 5);
    memory.hold(kRegTestIo, 1);
    memory.hold(kRegTagId, 1);
    memory.hold(kRegSurnameMode, 1);
    memory.hold(kRegConfig, fuel ? 14 : 7);
    memory.hold(kRegProtection, 5);
    memory.hold(kRegRestore, 1);
    memory.hold(kRegCardHeader, 4);
    memory.hold(kRegOldCardHeader, 4);
    if (fuel) {
        memory.hold(kRegPulseCounter, 2);
        memory.hold(kRegClock, 2);
        // One register is enough for the erase command; installEventLog marks the wider range that
        // record reads need.
        memory.hold(kRegEventLog, 1);
        memory.hold(kRegUserString, 32);
    }
}

}  // namespace zr::sim
