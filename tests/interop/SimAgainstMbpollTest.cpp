// zrsim, the real program, against a master that is not ours: mbpoll.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Mbpoll.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace zr::sim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::Mbpoll;
using test::MbpollLine;

// The simulators started by a test stay in sims_ until the fixture goes. Members are destroyed in
// reverse order, so the child processes are let go before dir_, which holds their links.
class SimAgainstMbpoll : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so startSim is not reached with an
        // empty program path.
        program_ = test::findProgram("mbpoll").value_or("");
        if (program_.empty())
            GTEST_SKIP() << "mbpoll is not installed (tools/bootstrap.sh installs it)";
    }

    // Starts a simulator on a link of its own and returns mbpoll aimed at it.
    Mbpoll startSim(std::vector<std::string> args) {
        // The number of simulators started so far names the link: the first gets sim0, the next
        // sim1. A test that opens the link by name relies on this.
        const std::string link = dir_.file("sim" + std::to_string(sims_.size()));
        args.insert(args.end(), {"--link", link});
        sims_.push_back(std::make_unique<ChildProcess>(ZR_ZRSIM_PATH, args));
        // EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns an Mbpoll. After a failure here the test goes on and its polls fail too.
        EXPECT_TRUE(sims_.back()->waitForPath(link, 5s)) << sims_.back()->output();
        return Mbpoll(program_, link);
    }

    std::string program_;
    test::TempDir dir_;
    std::vector<std::unique_ptr<ChildProcess>> sims_;
};

// 16-bit words as mbpoll shows them: the first byte on the wire is the high byte.
std::map<int, std::uint16_t> wordsFrom(int reg, const std::string& bytes) {
    std::map<int, std::uint16_t> words;
    // Each byte is made unsigned before it is widened; where char is signed, one above 0x7F would
    // otherwise fill the high bits with ones. "DO" gives 0x444F. An odd last byte is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words[reg++] = static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[i]) << 8) |
                                                  static_cast<std::uint8_t>(bytes[i + 1]));
    return words;
}

TEST_F(SimAgainstMbpoll, ReadsTheIdentificationRegisters) {
    const Mbpoll mbpoll = startSim({"--type", "53", "--caps", "5", "--serial", "123456",
                                    "--version", "DOZE-1.31", "--addr", "01"});
    const MbpollLine line{.address = 1};

    const auto ids = mbpoll.read(line, 0x0010, 3);
    ASSERT_EQ(ids.exitCode, 0) << ids.out << ids.err;
    // Serial 123456 = 0x0001E240 as the memory image 40 E2 01 00; then type 0x35, caps 5.
    EXPECT_EQ(ids.registers,
              (std::map<int, std::uint16_t>{{0x10, 0x40E2}, {0x11, 0x0100}, {0x12, 0x0535}}));

    const auto version = mbpoll.read(line, 0x0014, 5);
    ASSERT_EQ(version.exitCode, 0) << version.out << version.err;
    // The length of 10 keeps the closing zero, which a plain C string would lose. Nine characters
    // and that zero fill five registers, the last being 0x3100.
    EXPECT_EQ(version.registers, wordsFrom(0x0014, std::string("DOZE-1.31\0", 10)));
}

TEST_F(SimAgainstMbpoll, WrittenRegistersReadBackThroughBothMasters) {
    const Mbpoll mbpoll = startSim({"--type", "53", "--addr", "F7"});
    // 0xF7 is 247, the highest address mbpoll accepts. The simulator is given the same address as
    // hex digits without a prefix.
    const MbpollLine line{.address = 0xF7};

    // The identifier string of a fuelling controller: plain storage, nothing acts on it.
    const auto w = mbpoll.write(line, 0x7FBC, {0x0A25, 0x0102, 0xBEEF});
    ASSERT_EQ(w.exitCode, 0) << w.out << w.err;
    EXPECT_NE(w.out.find("Written 3 references"), std::string::npos) << w.out;

    const auto r = mbpoll.read(line, 0x7FBC, 3);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.registers,
              (std::map<int, std::uint16_t>{{0x7FBC, 0x0A25}, {0x7FBD, 0x0102}, {0x7FBE, 0xBEEF}}));

    // Our own master sees the same bytes in the same order.
    const auto ours = test::runProgram(
        ZR_ZRCTL_PATH, {"--port", dir_.file("sim0"), "--addr", "F7", "read", "7FBC", "3"});
    // The link is the one startSim named for the first simulator. The expected text is the three
    // words run together, high byte first: 0A25, 0102, BEEF.
    EXPECT_EQ(ours.exitCode, 0) << ours.err;
    EXPECT_EQ(ours.out, "0a250102beef\n");
}

TEST_F(SimAgainstMbpoll, RegistersTheDeviceDoesNotHoldGetAnException) {
    const Mbpoll mbpoll = startSim({"--type", "52", "--addr", "01"});
    const struct {
        int reg;
        int count;
    } cases[] = {{0x0100, 1}, {0x0013, 1}, {0x0012, 2}};  // 0013 lies between type and version
    // The last case begins at 0012, which exists, and runs on into 0013: a range held only in part
    // must fail whole, without a value for 0012.
    for (const auto& c : cases) {
        const auto r = mbpoll.read({.address = 1}, c.reg, c.count);
        EXPECT_NE(r.exitCode, 0) << c.reg;
        // A silent simulator would also give a non-zero exit code; this message shows that it
        // answered, and with which exception.
        EXPECT_NE(r.err.find("Illegal data address"), std::string::npos) << c.reg << ": " << r.err;
        EXPECT_TRUE(r.registers.empty()) << c.reg;
    }
}

TEST_F(SimAgainstMbpoll, AnswersOnlyAtItsAddressSpeedAndFrameFormat) {
    // Each refused row differs from the answered row for the same simulator settings in one thing
    // only: parity, speed, stop bits or address. A refusal can therefore be put down to that one
    // setting.
    const struct {
        std::vector<std::string> sim;
        MbpollLine line;
        bool answers;
    } cases[] = {
        {{"--addr", "F7", "--baud", "115200", "--format", "8O1"}, {0xF7, 115200, "odd", 1}, true},
        {{"--addr", "F7", "--baud", "115200", "--format", "8O1"}, {0xF7, 115200, "none", 1}, false},
        {{"--addr", "F7", "--baud", "115200", "--format", "8O1"}, {0xF7, 57600, "odd", 1}, false},
        {{"--addr", "01", "--baud", "9600", "--format", "8N2"}, {1, 9600, "none", 2}, true},
        {{"--addr", "01", "--baud", "9600", "--format", "8N2"}, {1, 9600, "none", 1}, false},
        {{"--addr", "01", "--baud", "9600", "--format", "8N2"}, {2, 9600, "none", 2}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--type", "52", "--caps", "1"};
        args.insert(args.end(), c.sim.begin(), c.sim.end());
        // Every case gets a simulator and link of its own; the earlier ones stay in sims_ but
        // share no line with it.
        const Mbpoll mbpoll = startSim(args);
        MbpollLine line = c.line;
        // The four refused cases wait out the whole time-out, so it is cut from the default one
        // second.
        line.timeout = "0.3";
        const auto r = mbpoll.read(line, 0x0012, 1);
        // Index 5 is the frame format, which holds only while each row lists address, speed and
        // format in that order.
        const std::string label = c.sim[5] + " " + std::to_string(line.baud) + " " + line.parity +
                                  " stop " + std::to_string(line.stopBits) + " at " +
                                  std::to_string(line.address);
        if (c.answers) {
            EXPECT_EQ(r.exitCode, 0) << label << ": " << r.err;
            // Type 52 is 0x34 in the low byte and caps 1 is the high byte, hence 0x0134.
            EXPECT_EQ(r.registers, (std::map<int, std::uint16_t>{{0x12, 0x0134}})) << label;
        } else {
            EXPECT_NE(r.exitCode, 0) << label;
            // The simulator must stay silent here; an exception answer would also end in a
            // non-zero exit code, but with another message.
            EXPECT_NE(r.err.find("timed out"), std::string::npos) << label << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace zr::sim
