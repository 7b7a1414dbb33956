// zrsim as a separate process, steered by signals, with zrctl as the master.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace zr::sim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::runProgram;

class ZrsimSignals : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(sim.waitForPath(link, 5s)) << sim.output(); }

    // The type register of a card reader with the Em-Marine capability: 0x0134.
    test::ProgramResult readType() {
        return runProgram(ZR_ZRCTL_PATH,
                          {"--port", link, "--addr", "D0", "--lang", "en", "read", "0012", "1"});
    }

    test::TempDir dir;
    std::string link = dir.file("sim");
    ChildProcess sim{ZR_ZRSIM_PATH,
                     {"--type", "52", "--caps", "1", "--addr", "D0", "--link", link}};
};

TEST_F(ZrsimSignals, Usr2SpoilsTheCrcOfTheNextAnswerOnly) {
    sim.signal(SIGUSR2);
    // The simulator says so once it has armed the fault; only then is the next answer spoilt.
    ASSERT_TRUE(sim.waitForOutput("bad CRC", 5s)) << sim.output();
    auto r = readType();
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("Read: response error (bad CRC)"), std::string::npos) << r.err;

    r = readType();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0134\n");
}

TEST_F(ZrsimSignals, Usr1PullsTheCableUntilTheNextUsr1) {
    sim.signal(SIGUSR1);
    ASSERT_TRUE(sim.waitForOutput("cable pulled", 5s)) << sim.output();
    for (int i = 0; i < 2; ++i) {
        const auto r = readType();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Read: send error (no answer)"), std::string::npos) << r.err;
    }
    sim.signal(SIGUSR1);
    ASSERT_TRUE(sim.waitForOutput("cable plugged in", 5s)) << sim.output();
    const auto r = readType();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0134\n");
}

TEST_F(ZrsimSignals, TermEndsItCleanlyAndRemovesTheLink) {
    EXPECT_EQ(sim.stop(), 0) << sim.output();
    EXPECT_NE(access(link.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace zr::sim
