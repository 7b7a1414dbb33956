#include "sim/Behaviours.h"

#include "core/link/DeviceType.h"
#include "sim/DeviceStatus.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void installBehaviours(VirtualDevice& device, platform::Clock& clock) {
    if (link::familyOf(device.typeCode()) == link::Family::FuelController) installDeviceClock(device, clock);
}

}  // namespace zr::sim
