// zrctl's help download and production tag writing, as separate processes against the
// simulated tag reader and a web server on the loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "sim/DeviceRegisters.h"
#include "sim/TagBehaviour.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using test::runProgram;
using test::SimRig;

// The loopback server is told to answer this exact path, so a request for another path gets no
// manual. The last segment is also the name under which the download must appear in the program
// folder.
const char* const kHelpPath = "/public-docs/peripheral/conf/Help_RIDI_Duru_RUZE_Rade.chm";

// Each run has a program folder of its own and talks to the loopback server directly.
struct Zrctl {
    // The language option goes in front of the caller's arguments so that messages can be compared
    // with English text. Both spellings of the proxy variable are set because HTTP clients differ
    // in which one they read; a proxy configured on the machine would otherwise receive the
    // requests meant for 127.0.0.1.
    test::ProgramResult run(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"--lang", "en"};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(
            ZR_ZRCTL_PATH, all,
            {"",
             {{"ZRCONF_HOME", home.path()}, {"no_proxy", "127.0.0.1"}, {"NO_PROXY", "127.0.0.1"}}});
    }
    // Replaces the whole file, so settings("") removes an earlier HelpHost. The temporary stream
    // is closed at the end of the statement, which puts the text on disk before the next run
    // starts.
    void settings(const std::string& text) const { std::ofstream(home.file("CR.ini")) << text; }

    // Runs made through the same object share this folder, so a downloaded file and the settings
    // last from one run to the next.
    test::TempDir home;
};

// Reads in binary mode, so the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then fails the comparison with the expected text.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the simulated reader to reach a state, as a user at the reader would.
template <typename F>
bool waitFor(F&& done, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds returns at once, and it
    // is tested once more after the last sleep before the wait is given up.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(HelpCommand, DownloadsIntoTheProgramFolderFromTheConfiguredServer) {
    test::TestHttpServer docs;
    docs.answer(kHelpPath, 200, "manual v2");
    Zrctl zrctl;
    zrctl.settings("[SERVERS]\r\nHelpHost=" + docs.address() + "\r\n");
    const fs::path help = fs::path(zrctl.home.path()) / "Help_RIDI_Duru_RUZE_Rade.chm";

    auto r = zrctl.run({"help", "update"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "file=" + help.string() + "\n");
    EXPECT_NE(r.err.find("Update completed successfully"), std::string::npos) << r.err;
    EXPECT_EQ(contentOf(help), "manual v2");

    // The settings still name the first server, so the 404 shows that --host takes precedence over
    // them. The manual from the first run must survive the failed download.
    test::TestHttpServer empty;  // has no help file
    r = zrctl.run({"help", "update", "--host", empty.address()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File not found - 404"), std::string::npos) << r.err;
    EXPECT_EQ(contentOf(help), "manual v2");

    // With neither a configured server nor --host there is nothing to ask, and the run fails with
    // 1, as a failed download does.
    zrctl.settings("");
    r = zrctl.run({"help", "update"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The help server is not configured"), std::string::npos) << r.err;
}

TEST(TagCommand, AutomaticWritingOfTwoTagsWithTheirReports) {
    test::TestHttpServer db;
    db.answer("/prog.ashx", 200, "OK");
    SimRig rig(test::setupFor(71), {.openPort = false});
    auto tagRegister = [&] {
        return rig.device.withMemory([](sim::RegisterMemory& m) { return m.word(sim::kRegTagId); });
    };
    sim::presentTag(rig.device);
    Zrctl zrctl;
    // The program runs in a second thread because the call returns only when the process has
    // ended, while this thread plays the user who changes the tags. The future is declared last,
    // so if an assertion leaves the test early, its destructor waits for the run before the rig
    // and the servers it uses are destroyed.
    auto run = std::async(std::launch::async, [&] {
        return zrctl.run({"--port", rig.endpoint->path(), "tag", "write", "7", "--auto",
                          "--increment", "--count", "2", "--report-host", db.address()});
    });
    ASSERT_TRUE(waitFor([&] { return tagRegister() == 7; }));
    sim::removeTag(rig.device);
    // The program sees the reader empty before the next blank tag comes.
    const int answers = rig.device.answerCount();
    // Two further answers are awaited because the first may belong to a request made while the tag
    // was still on the reader. Without this wait the second tag could look like the first one left
    // in place.
    ASSERT_TRUE(waitFor([&] { return rig.device.answerCount() >= answers + 2; }));
    sim::presentTag(rig.device);
    ASSERT_TRUE(waitFor([&] { return tagRegister() == 8; }));
    // --count 2 makes the program end by itself after the second tag. Once this returns, no more
    // reports can arrive, so the request list below is complete.
    const auto r = run.get();

    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "written=7900007\nwritten=7900008\n");
    // This label stays Russian even under --lang en and appears once for each tag.
    EXPECT_EQ(count(r.err, "Прошивающий: "), 2) << r.err;
    // Each tag's three reports, in order: registration, started, finished.
    std::vector<std::string> reports;
    for (const auto& seen : db.requests()) {
        const auto& t = seen.target;
        // The first 7 is the length of "SERIAL=", the second the length of the serial number: 79
        // followed by the tag number in five digits, so tag 7 gives 7900007.
        const std::string serial = t.substr(t.find("SERIAL=") + 7, 7);
        // A report is recognised by what it carries: BVER marks a registration, STATE=0 a start,
        // and whatever is left counts as finished.
        const char* kind = t.find("&BVER=") != std::string::npos     ? "registration"
                           : t.find("&STATE=0") != std::string::npos ? "started"
                                                                     : "finished";
        reports.push_back(serial + " " + kind);
    }
    // Comparing the whole list checks the number of reports as well as their order; a repeated or
    // missing one fails here.
    EXPECT_EQ(reports, (std::vector<std::string>{"7900007 registration", "7900007 started",
                                                 "7900007 finished", "7900008 registration",
                                                 "7900008 started", "7900008 finished"}));
}

TEST(TagCommand, AWriteByHandStandsWhenItsReportsFail) {
    SimRig rig(test::setupFor(71), {.openPort = false});
    sim::presentTag(rig.device);
    Zrctl zrctl;
    const auto r = zrctl.run({"--port", rig.endpoint->path(), "tag", "write", "42", "--report-host",
                              test::closedAddress()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "written=7900042\n");
    // The tag holds 79 in the upper 16 bits and the number in the lower 16: 79 * 65536 + 42 =
    // 5177386. The printed 7900042 joins the same two parts in decimal.
    EXPECT_EQ(sim::tagOnReader(rig.device), 79u * 65536 + 42);
    // Three messages show that one failed report does not stop the next from being tried, and the
    // exit code above stays 0 because the tag itself was written.
    EXPECT_EQ(count(r.err, "Error 7 while establishing the connection"), 3) << r.err;
}

TEST(TagCommand, RefusesADeviceThatIsNoTagReader) {
    SimRig rig(test::setupFor(52), {.openPort = false});
    Zrctl zrctl;
    const auto r =
        zrctl.run({"--port", rig.endpoint->path(), "tag", "write", "1", "--seconds", "1"});
    // The command line is correct and only the device is of the wrong type, so this is a failure
    // with 1 and not a usage error with 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The device is not a magnetic tag reader"), std::string::npos) << r.err;
}

TEST(NetCommands, UsageErrors) {
    Zrctl zrctl;
    // No run names a port, so these must be refused from the arguments alone. 0 and 65536 lie just
    // outside the tag numbers 1..65535, which fit the lower 16 bits of the tag; "7x" checks that a
    // number with trailing characters is not cut down to 7.
    const std::vector<std::vector<std::string>> bad{
        {"tag"},
        {"tag", "write"},
        {"tag", "write", "0"},
        {"tag", "write", "65536"},
        {"tag", "write", "7x"},
        {"tag", "write", "7", "--count", "0"},
        {"tag", "write", "7", "--seconds"},
        {"tag", "write", "7", "--bogus"},
        {"tag", "read", "7"},
        {"help", "update", "--host"},
        {"help", "download"},
    };
    for (const auto& args : bad) EXPECT_EQ(zrctl.run(args).exitCode, 2) << args.back();
    // "help" alone still shows the commands.
    const auto r = runProgram(ZR_ZRCTL_PATH, {"help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("tag write N"), std::string::npos);
}

}  // namespace
}  // namespace zr::cli
