/*
 * Chooses a device's behaviours by the family of its type code and attaches them in a fixed order.
 * Fuel controllers and tag readers each get extras around a common set, and a device of another
 * family gets the common set alone.
 */
#include "sim/Behaviours.h"

#include "core/link/DeviceType.h"
#include "sim/CardMemory.h"
#include "sim/ConfigBehaviour.h"
#include "sim/DeviceStatus.h"
#include "sim/EventLog.h"
#include "sim/LoaderBehaviour.h"
#include "sim/ProtectionBehaviour.h"
#include "sim/TagBehaviour.h"
#include "sim/TestRegister.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

void installBehaviours(VirtualDevice& device, platform::Clock& clock) {
    const DeviceSetup setup = device.setup();
    const bool fuel = link::familyOf(setup.typeCode) == link::Family::FuelController;
    // Protection first: its guards must refuse a write before another behaviour acts on it.
    if (fuel) installProtectionBehaviour(device, setup);
    installConfigBehaviour(device, setup);
    installCardMemory(device);
    // The clock and the event log are given the same time source, so it must outlive the device's
    // use of it.
    if (fuel) installDeviceClock(device, clock);
    if (fuel) installEventLog(device, clock);
    installTestRegister(device);
    installLoaderBehaviour(device);
    if (link::familyOf(setup.typeCode) == link::Family::TagReader) installTagBehaviour(device);
}

}  // namespace zr::sim
