#pragma once

#include <memory>
#include <vector>

#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

// An RS-485 line of simulated devices behind one pty, each with the behaviours of its
// type: what the scan's tests and benches put behind a program's port.
struct SimLine {
    explicit SimLine(const std::vector<DeviceSetup>& setups, PtyEndpoint::Options options = {});

    std::vector<std::unique_ptr<VirtualDevice>> devices;
    std::unique_ptr<PtyEndpoint> endpoint;  // reset it to pull the adapter out
};

}  // namespace zr::sim
