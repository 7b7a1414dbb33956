#include "support/SimRig.h"

#include <gtest/gtest.h>

#include "sim/Behaviours.h"
#include "sim/SimOptions.h"

namespace zr::test {

SimRig::SimRig(const sim::DeviceSpec& spec, SimRigOptions options)
    : device(spec),
      endpoint(std::make_unique<sim::PtyEndpoint>(device, sim::PtyEndpoint::Options{"", options.wireTime})) {
    installBehaviours(device, platform::Clock::system());
    if (options.openPort) reopen(spec.line);
    link.setAddress(spec.address);
}

void SimRig::reopen(const platform::LineSettings& line) {
    const auto error = port.open(endpoint->path(), line);
    EXPECT_EQ(error, platform::OpenError::None) << "cannot open " << endpoint->path();
}

sim::DeviceSpec specFor(std::uint8_t typeCode, std::uint8_t caps) {
    sim::DeviceSpec spec;
    spec.typeCode = typeCode;
    spec.caps = caps;
    spec.version = sim::defaultVersion(typeCode);
    return spec;
}

}  // namespace zr::test
