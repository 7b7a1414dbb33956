#pragma once

#include <memory>
#include <vector>

#include "core/link/ModbusLink.h"
#include "core/platform/SerialPort.h"
#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"

namespace zr::test {

// A simulated device on its own pty and the program's end of the line opened on it:
// the real serial port, the real frames, the real timing.
struct SimRigOptions {
    bool wireTime = false;
    bool openPort = true;  // false: leave the port to another program (zrctl)
};

struct SimRig {
    explicit SimRig(const sim::DeviceSetup& setup = {}, SimRigOptions options = {});
    // An RS-485 line of several devices behind one pty (at least one): `device` is the
    // first, `others` the rest. The port opens at the first device's settings.
    explicit SimRig(const std::vector<sim::DeviceSetup>& line, SimRigOptions options = {});

    // Reopens the program's side with other line settings.
    void reopen(const platform::LineSettings& line);
    // Every device of the line, `device` first.
    std::vector<sim::VirtualDevice*> devices();

    sim::VirtualDevice device;
    std::vector<std::unique_ptr<sim::VirtualDevice>> others;
    std::unique_ptr<sim::PtyEndpoint> endpoint;
    platform::SerialPort port;
    link::ModbusLink link{port};
};

// A setup for a device of this type with its usual version text.
sim::DeviceSetup setupFor(std::uint8_t typeCode, std::uint8_t caps = 0x01);

}  // namespace zr::test
