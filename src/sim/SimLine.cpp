/*
 * Creates a device per setup, installs its behaviours, then hands the endpoint raw pointers to
 * them; devices owns them and, declared first, is destroyed after the endpoint.
 */
#include "sim/SimLine.h"

#include "core/platform/Clock.h"
#include "sim/Behaviours.h"

namespace zr::sim {

SimLine::SimLine(const std::vector<DeviceSetup>& setups, PtyEndpoint::Options options) {
    std::vector<VirtualDevice*> line;
    for (const auto& setup : setups) {
        devices.push_back(std::make_unique<VirtualDevice>(setup));
        installBehaviours(*devices.back(), platform::Clock::system());
        line.push_back(devices.back().get());
    }
    endpoint = std::make_unique<PtyEndpoint>(line, std::move(options));
}

}  // namespace zr::sim
