#include "sim/DeviceBehaviours.h"

#include "core/link/DeviceType.h"
#include "sim/ClockBehaviour.h"
#include "sim/ConfigBehaviour.h"
#include "sim/ProtectionBehaviour.h"
#include "sim/UserStringBehaviour.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void installDeviceBehaviours(VirtualDevice& device, const DeviceSpec& spec) {
    const bool fuel = link::familyOf(spec.typeCode) == link::Family::FuelController;
    // Protection first: its guards must refuse a write before another behaviour acts on it.
    if (fuel) installProtectionBehaviour(device, spec);
    installConfigBehaviour(device, spec);
    if (fuel) {
        installClockBehaviour(device);
        installUserStringBehaviour(device);
    }
}

}  // namespace zr::sim
