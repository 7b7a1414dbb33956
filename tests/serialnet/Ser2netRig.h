#pragma once

// A simulated device on a pty with Debian's ser2net in front of it, and zrctl run
// against it through a network address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/Ser2net.h"
#include "support/SimRig.h"

namespace zr::test {

// Skips the test when ser2net is not installed (tools/bootstrap.sh installs it).
#define ZR_NEED_SER2NET() \
    if (!::zr::test::Ser2net::program()) GTEST_SKIP() << "ser2net is not installed"

struct Ser2netRig {
    explicit Ser2netRig(const sim::DeviceSetup& setup, Ser2net::Options options = {},
                        SimRigOptions simOptions = {.openPort = false})
        : sim(setup, simOptions), server(sim.endpoint->path(), options) {}

    // zrctl through `address` in English: the address, the device's address, then `rest`.
    ProgramResult zrctl(const std::string& address, std::vector<std::string> rest,
                        const std::vector<std::string>& line = {}) const {
        char addr[3];
        std::snprintf(addr, sizeof addr, "%02X", sim.device.address());
        std::vector<std::string> args{"--port", address, "--lang", "en", "--addr", addr};
        args.insert(args.end(), line.begin(), line.end());
        args.insert(args.end(), rest.begin(), rest.end());
        return runProgram(ZR_ZRCTL_PATH, args);
    }

    // The device's own line, as zrctl's options give it.
    std::vector<std::string> deviceLine() const {
        const auto line = sim.device.lineSettings();
        return {"--baud", std::to_string(line.baud), "--format",
                platform::frameFormatName(line.format)};
    }

    SimRig sim;
    Ser2net server;
};

}  // namespace zr::test
