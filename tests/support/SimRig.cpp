#include "support/SimRig.h"

#include <gtest/gtest.h>

#include "sim/Behaviours.h"
#include "sim/SimOptions.h"

namespace zr::test {

SimRig::SimRig(const sim::DeviceSetup& setup, SimRigOptions options)
    : device(setup),
      endpoint(std::make_unique<sim::PtyEndpoint>(device, sim::PtyEndpoint::Options{"", options.wireTime})) {
    installBehaviours(device, platform::Clock::system());
    if (options.openPort) reopen(setup.line);
    link.setAddress(setup.address);
}

void SimRig::reopen(const platform::LineSettings& line) {
    const auto error = port.open(endpoint->path(), line);
    EXPECT_EQ(error, platform::OpenError::None) << "cannot open " << endpoint->path();
}

sim::DeviceSetup setupFor(std::uint8_t typeCode, std::uint8_t caps) {
    sim::DeviceSetup setup;
    setup.typeCode = typeCode;
    setup.caps = caps;
    setup.version = sim::defaultVersion(typeCode);
    return setup;
}

}  // namespace zr::test
