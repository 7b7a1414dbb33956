// zrsim switched off and on by a signal: a speed written to its configuration takes
// effect only then.
#include <gtest/gtest.h>

#include <csignal>

#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace zr::sim {
namespace {

using namespace std::chrono_literals;

// The configured speed and the speed in use are separate until the power cycle. The test therefore
// asks at the old speed before the signal and at both speeds after it.
TEST(ZrsimPowerCycle, NewSpeedAnswersAfterSigpwr) {
    test::TempDir dir;
    const std::string link = dir.file("sim");
    test::ChildProcess sim(ZR_ZRSIM_PATH, {"--type", "53", "--addr", "D0", "--link", link});
    // The link is the port that zrctl opens, so nothing can be run before it exists.
    ASSERT_TRUE(sim.waitForPath(link, 5s)) << sim.output();
    auto zrctl = [&](const char* baud, std::vector<std::string> rest) {
        std::vector<std::string> args{"--port", link, "--addr", "D0",
                                      "--baud", baud, "--lang", "en"};
        args.insert(args.end(), rest.begin(), rest.end());
        return test::runProgram(ZR_ZRCTL_PATH, args);
    };

    // Value 3 of ModBusSpeed stands for 57600, as the simulator's output confirms after the
    // restart.
    const auto w = zrctl("19200", {"config", "write", "ModBusSpeed=3"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.err.find("Device speed changed."), std::string::npos) << w.err;
    EXPECT_EQ(zrctl("19200", {"read", "0012", "1"}).exitCode, 0);  // until switched off

    sim.signal(SIGPWR);
    // A signal is handled at some later moment; without this wait the next request could still
    // meet the old speed.
    ASSERT_TRUE(sim.waitForOutput("now 57600 8N1", 5s)) << sim.output();
    EXPECT_EQ(zrctl("19200", {"read", "0012", "1"}).exitCode, 1);
    const auto r = zrctl("57600", {"read", "0012", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 0x35 is 53, the type the simulator was started with.
    EXPECT_EQ(r.out, "0135\n");
}

}  // namespace
}  // namespace zr::sim
