#include "sim/Behaviours.h"

#include "core/link/DeviceType.h"
#include "sim/ConfigBehaviour.h"
#include "sim/DeviceStatus.h"
#include "sim/ProtectionBehaviour.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void installBehaviours(VirtualDevice& device, platform::Clock& clock) {
    const DeviceSpec spec = device.spec();
    const bool fuel = link::familyOf(spec.typeCode) == link::Family::FuelController;
    // Protection first: its guards must refuse a write before another behaviour acts on it.
    if (fuel) installProtectionBehaviour(device, spec);
    installConfigBehaviour(device, spec);
    if (fuel) installDeviceClock(device, clock);
}

}  // namespace zr::sim
