// zrctl scan against zrsim serving a line of several devices, both as users run them:
// separate processes on one pty.
#include <gtest/gtest.h>

#include "core/platform/AtomicFile.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using namespace std::chrono_literals;
using test::runProgram;

// Every test gets its own simulator process and folder. The order of the members matters: the link
// path is made from the folder and the simulator is started with the link. Destruction runs the
// other way, so the simulator goes before the folder that holds its link.
class ScanCli : public ::testing::Test {
  protected:
    // The simulator makes the link some time after its process starts, and a scan begun earlier
    // would find no port. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(sim.waitForPath(link, 5s)) << sim.output(); }

    // Port and language stand before the command name, the options of the scan after it.
    test::ProgramResult scan(std::vector<std::string> options) {
        std::vector<std::string> args{"--port", link, "--lang", "en", "scan"};
        args.insert(args.end(), options.begin(), options.end());
        return runProgram(ZR_ZRCTL_PATH, args);
    }

    test::TempDir dir;
    std::string link = dir.file("line");
    // A reader and a controller at their own settings, and two readers sharing F1.
    test::ChildProcess sim{ZR_ZRSIM_PATH,
                           {"--device", "type=63,addr=F0,baud=9600,serial=77", "--device",
                            "type=53,addr=D0,baud=19200,format=8O1,serial=654321", "--device",
                            "type=52,addr=F1,baud=115200,serial=1", "--device",
                            "type=52,addr=F1,baud=115200,serial=2", "--link", link}};
};

TEST_F(ScanCli, PrintsEachDeviceAndWarnsOfTwoAtOneAddress) {
    const std::string csv = dir.file("line.csv");
    // Four addresses, three speeds and two formats make 24 combinations. They include the settings
    // of all the simulated devices, and F2, where nothing answers.
    const auto r = scan({"--addrs", "F0-F2,D0", "--speeds", "9600,19200,115200", "--formats",
                         "8N1,8O1", "--csv", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The two readers at F1 answer together and spoil each other's replies, so F1 appears only as
    // a warning on the error stream and never as a device here.
    EXPECT_EQ(r.out,
              "addr=F0 baud=9600 format=8N1 type=63 serial=77 version=ZOVA-2.18 "
              "name=\"ZR-CardReader Raze (EM)\"\n"
              "addr=D0 baud=19200 format=8O1 type=53 serial=654321 version=DOZE-1.31 "
              "name=\"VURE Raze fuelling controller (EM)\"\n");
    EXPECT_NE(
        r.err.find(
            "answers spoilt at F1, 115200 bit/s, 8-N-1: two devices may share this address\n"),
        std::string::npos)
        << r.err;
    // The shared address is not counted: four devices are on the line, but two are identified.
    EXPECT_NE(r.err.find("Scan finished; devices found - 2\n"), std::string::npos) << r.err;
    std::string file;
    ASSERT_TRUE(platform::readWholeFile(csv, file));
    // The file has its own column order, with the serial number last, and ends its lines with CR
    // LF, while the lines on standard output end with LF alone.
    EXPECT_EQ(file,
              "address,baud,format,type,name,version,serial\r\n"
              "F0,9600,8N1,63,ZR-CardReader Raze (EM),ZOVA-2.18,77\r\n"
              "D0,19200,8O1,53,VURE Raze fuelling controller (EM),DOZE-1.31,654321\r\n");
}

TEST_F(ScanCli, NoDeviceIsAFailure) {
    // Address, speed and format all differ from those of every simulated device, so even the
    // thorough scan must stay without an answer.
    const auto r =
        scan({"--addrs", "01-03", "--speeds", "38400", "--formats", "8N2", "--thorough"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("The scan found no device"), std::string::npos) << r.err;
}

TEST_F(ScanCli, BadRangesAreUsageErrorsThatSayWhatIsAllowed) {
    // Each case pairs the options with the text that must open the error output. The range 00-0F
    // is refused as a whole for containing 00, although its other addresses could be scanned.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--addrs", "F8-F0"},
         "zrctl: --addrs: \"F8-F0\": a range goes from the lower address to the higher\n"},
        {{"--addrs", "00-0F"},
         "zrctl: --addrs: \"00-0F\": 00 is the broadcast address, which no device answers\n"},
        {{"--speeds", "9600,14400"},
         "zrctl: --speeds: \"14400\": the speed is 9600, 19200, 38400, 57600 or 115200\n"},
        {{"--formats", "8N1,7E1"},
         "zrctl: --formats: \"7E1\": the format is 8N1, 8N2, 8O1 or 8E1\n"},
        {{"--margin", "-5"},
         "zrctl: --margin: -5: the margin is a decimal number of milliseconds, 0..1000\n"},
        {{"--addrs"}, "zrctl: --addrs: needs a value\n"},
        {{"--fast"}, "zrctl: --fast: unknown option\n"},
    };
    for (const auto& c : cases) {
        const auto r = scan(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        // rfind with position 0 can match only at the very start, so the message must come first,
        // while further text may follow it.
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    }
    // A file that cannot be written is known before the scan.
    const auto r = scan({"--csv", dir.path()});
    // The path given is a directory, so no file can be created there. The options are well formed,
    // which makes this a failure with 1 and not a usage error.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot create file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Scanning the line"), std::string::npos) << r.err;
}

// The address search takes the fast probe too: a device at the last setting it tries is
// found in seconds.
TEST_F(ScanCli, SearchFindsADeviceOfTheLine) {
    const auto r =
        runProgram(ZR_ZRCTL_PATH, {"--port", link, "--lang", "en", "search", "--mode", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "addr=D0 baud=19200 format=8O1\n");
    // A second pass would announce itself with this text; its absence shows that the first pass
    // was enough.
    EXPECT_EQ(r.err.find("Searching again"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zr::cli
