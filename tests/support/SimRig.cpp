/*
 * Builds the simulated devices, puts them behind one pseudo-terminal and opens the program's
 * serial port on that terminal's path. Both constructors end in the one taking a list, which
 * installs behaviours before the port opens and points the link at the first device.
 */
#include "support/SimRig.h"

#include <gtest/gtest.h>

#include "sim/Behaviours.h"
#include "sim/SimOptions.h"

namespace zr::test {

namespace {
// Starts at index 1 because the first setup becomes `device`; a line of one gives an empty vector.
std::vector<std::unique_ptr<sim::VirtualDevice>> restOf(const std::vector<sim::DeviceSetup>& line) {
    std::vector<std::unique_ptr<sim::VirtualDevice>> rest;
    for (std::size_t i = 1; i < line.size(); ++i) rest.push_back(std::make_unique<sim::VirtualDevice>(line[i]));
    return rest;
}
}  // namespace

SimRig::SimRig(const sim::DeviceSetup& setup, SimRigOptions options)
    : SimRig(std::vector<sim::DeviceSetup>{setup}, options) {}

// An empty `line` throws std::out_of_range from at(0). Calling devices() for `endpoint` relies on
// `device` and `others` being declared, and so built, before it.
SimRig::SimRig(const std::vector<sim::DeviceSetup>& line, SimRigOptions options)
    : device(line.at(0)),
      others(restOf(line)),
      endpoint(std::make_unique<sim::PtyEndpoint>(devices(), sim::PtyEndpoint::Options{"", options.wireTime})) {
    for (sim::VirtualDevice* d : devices()) installBehaviours(*d, platform::Clock::system());
    if (options.openPort) reopen(line.front().line);
    link.setAddress(line.front().address);
}

std::vector<sim::VirtualDevice*> SimRig::devices() {
    std::vector<sim::VirtualDevice*> all{&device};
    for (auto& d : others) all.push_back(d.get());
    return all;
}

// A failed open marks the test as failed but does not stop it.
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
