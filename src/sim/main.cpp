// zrsim: one simulated device, or a line of several, behind a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "sim/Behaviours.h"
#include "sim/EventLog.h"
#include "sim/MakeImage.h"
#include "sim/PtyEndpoint.h"
#include "sim/ResponseKey.h"
#include "sim/SimOptions.h"
#include "sim/UpdateServer.h"
#include "sim/TagBehaviour.h"
#include "sim/VirtualDevice.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gToggleCable = 0;
volatile std::sig_atomic_t gSpoilCrc = 0;
volatile std::sig_atomic_t gPowerCycle = 0;
void onStop(int) { gStop = 1; }
void onToggle(int) { gToggleCable = 1; }
void onSpoilCrc(int) { gSpoilCrc = 1; }
void onPowerCycle(int) {
    gPowerCycle = 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "update-server")
        return zr::sim::runUpdateServer({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "make-image")
        return zr::sim::runMakeImage({args.begin() + 1, args.end()});
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << zr::sim::kSimUsage;
            return 0;
        }
    }
    std::string error;
    const auto options = zr::sim::parseSimOptions(args, error);
    if (!options) {
        std::cerr << "zrsim: " << error << "\n" << zr::sim::kSimUsage;
        return 2;
    }
    if (!options->requestKey.empty()) {
        std::cout << zr::sim::responseKeyFor(options->requestKey, zr::sim::supportSecret()) << "\n";
        return 0;
    }
    // The signals stay blocked everywhere but inside sigsuspend() below, so they reach
    // the main thread (the serving thread inherits the mask) and none is missed between
    // the check and the wait.
    sigset_t blocked;
    sigset_t waiting;
    sigemptyset(&blocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGPWR}) sigaddset(&blocked, s);
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, onStop);
    std::signal(SIGUSR1, onToggle);
    std::signal(SIGUSR2, onSpoilCrc);
    std::signal(SIGPWR, onPowerCycle);
    try {
        std::vector<std::unique_ptr<zr::sim::VirtualDevice>> devices;
        std::vector<zr::sim::VirtualDevice*> line;
        std::vector<std::unique_ptr<zr::sim::TagCycle>> tags;
        for (const auto& o : options->devices()) {
            auto& device = *devices.emplace_back(std::make_unique<zr::sim::VirtualDevice>(o.device));
            line.push_back(&device);
            zr::sim::installBehaviours(device, zr::platform::Clock::system());
            device.faults().silent = o.silent;
            device.faults().loseCardBlockAnswer = o.loseCardBlock;
            device.faults().eventLogSilentFrom = o.logSilentAt;
            device.faults().ioOpenInputs = o.ioOpen;
            device.faults().ioShortedInputs = o.ioShorted;
            device.faults().loseRatePermille = o.loseRatePermille;
            device.faults().corruptRatePermille = o.corruptRatePermille;
            device.faults().ignoreWritesFirst = o.ignoreWritesFirst;
            device.faults().ignoreWritesCount = o.ignoreWritesCount;
            if (const auto log = device.eventLog())
                zr::sim::fillEventLog(*log, o.eventLog, o.device.address, o.device.version);
            if (o.tagCycleMs > 0)
                tags.push_back(std::make_unique<zr::sim::TagCycle>(device, std::chrono::milliseconds(o.tagCycleMs)));
        }
        zr::sim::PtyEndpoint endpoint(line, options->endpoint);
        std::cout << endpoint.path() << std::endl;
        while (!gStop) {
            sigsuspend(&waiting);
            if (gToggleCable) {
                gToggleCable = 0;
                const bool nowSilent = !devices.front()->faults().silent;
                for (auto& device : devices) device->faults().silent = nowSilent;
                std::cerr << "zrsim: cable " << (nowSilent ? "pulled" : "plugged in") << std::endl;
            }
            if (gSpoilCrc) {
                gSpoilCrc = 0;
                for (auto& device : devices) device->faults().corruptNextCrc = true;
                std::cerr << "zrsim: the next answer goes out with a bad CRC" << std::endl;
            }
            if (gPowerCycle) {
                gPowerCycle = 0;
                for (auto& device : devices) {
                    device->powerCycle();
                    const auto line = device->lineSettings();
                    std::cerr << "zrsim: switched off and on; now " << line.baud << " "
                              << zr::platform::frameFormatName(line.format) << std::endl;
                }
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "zrsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
