// zrctl's event-log and I/O test commands against the simulated devices.
#include <gtest/gtest.h>

#include "core/platform/AtomicFile.h"
#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogRecord.h"
#include "sim/DeviceRegisters.h"
#include "sim/EventLog.h"
#include "support/Fixtures.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using test::runProgram;
using test::SimRig;

// Unlike the helper of the fleet tests, this one fixes the address at F0, where the setups used
// here leave their devices. It must match the setup, or each command would end without an answer.
test::ProgramResult zrctl(const SimRig& rig, std::vector<std::string> rest,
                          const test::ProgramInput& input = {}) {
    std::vector<std::string> args{"--lang", "en", "--port", rig.endpoint->path(), "--addr", "F0"};
    args.insert(args.end(), rest.begin(), rest.end());
    return runProgram(ZR_ZRCTL_PATH, args, input);
}

// A failed read is not reported here; it shows when the caller compares or parses the text.
std::string readText(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

TEST(LogCli, ReadsTheTextFileAndTheCsvOfOneLog) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    // Has to be set before the program runs, as the program reads it from the device. The expected
    // file is the variant of the log with names.
    rig.device.withMemory([](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, 1); });
    test::TempDir dir;
    const auto r =
        zrctl(rig, {"log", "read", "--out", dir.file("log.txt"), "--csv", dir.file("log.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The damaged record is counted apart: 19 good records and 1 bad, not 19 in all.
    EXPECT_EQ(r.out, "records=19\nunread=0\nbad_checksum=1\n");
    EXPECT_EQ(readText(dir.file("log.txt")), test::fixture("LogList-names-en.txt"));
    // Both files named by their full paths.
    for (const char* file : {"log.txt", "log.csv"})
        EXPECT_NE(r.err.find("File " + dir.file(file) +
                             " saved; records left out for a bad checksum: 1 (entry 9)"),
                  std::string::npos)
            << r.err;

    // The CSV is read back with the project's own reader, so the checks below hold for the values
    // and not for the layout of the file.
    std::string error;
    const auto table = eventlog::readEventLogCsv(readText(dir.file("log.csv")), error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->entries.size(), 19u);
    std::int64_t millilitres = 0;
    int fuellings = 0;
    for (const auto& e : table->entries) {
        // Events are not fuellings and must stay out of the sum.
        if (e.record.event) continue;
        millilitres += e.record.fuelMl;
        ++fuellings;
    }
    EXPECT_EQ(fuellings, 5);
    // The five fuellings one by one, 139005 ml in total, so that a wrong sum can be traced to a
    // record.
    EXPECT_EQ(millilitres, 12345 + 40260 + 55000 + 8000 + 23400);
    // The strictest check: every entry, in order, equals what the simulated device holds, and not
    // just the count and the total.
    EXPECT_EQ(table->entries, rig.device.eventLog()->entries());
}

TEST(LogCli, ASilentDeviceFailsWithTheLinesReadKept) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    rig.device.withMemory([](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, 1); });
    // Entries 1 to 9 are answered. Entry 9 has the bad checksum, which leaves 8 records; entries
    // 10 to 1023 are the 1014 unread.
    rig.device.faults().eventLogSilentFrom = 10;
    test::TempDir dir;
    const auto r = zrctl(rig, {"log", "read", "--csv", dir.file("log.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "records=8\nunread=1014\nbad_checksum=1\n");
    EXPECT_NE(r.err.find("Transfer error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File " + dir.file("log.csv") +
                         " is incomplete: 8 records read, 1014 could not be read"),
              std::string::npos)
        << r.err;
    std::string error;
    // The partial file must still be a well-formed CSV that holds the records read before the
    // silence.
    const auto table = eventlog::readEventLogCsv(readText(dir.file("log.csv")), error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->entries.size(), 8u);
}

// A record the device refuses is missing from the file: the download fails and says how
// many records it could not read.
TEST(LogCli, ARecordThatCannotBeReadFailsWithTheCounts) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    // One register address stands for one entry, and entries are numbered from 1, so an offset of
    // 4 is entry 5. One refusal doesn't stop the download: 18 of the 19 good records still arrive.
    rig.device.faults().refuseReadsAt = eventlog::kRegEventLog + 4;  // entry 5
    test::TempDir dir;
    const auto r = zrctl(rig, {"log", "read", "--out", dir.file("log.txt")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "records=18\nunread=1\nbad_checksum=1\n");
    EXPECT_NE(r.err.find("File " + dir.file("log.txt") +
                         " is incomplete: 18 records read, 1 could not be read; records left out "
                         "for a bad checksum: 1 (entry 9)"),
              std::string::npos)
        << r.err;
    // The two endings exclude each other: a file reported as incomplete must not be called saved
    // as well.
    EXPECT_EQ(r.err.find(" saved"), std::string::npos) << r.err;
}

// Without the version the record size is not known: 40-byte records asked of a device
// that keeps 64 would all be refused, and a file with the header alone would look like
// an empty log. Nothing is asked and no file is made.
TEST(LogCli, WithoutTheVersionNoRecordIsAsked) {
    SimRig rig(test::setupFor(53), {.openPort = false});  // DOZE-1.31: 64-byte records
    rig.device.faults().refuseReadsAt = 0x0014;            // the version text
    test::TempDir dir;
    const auto r = zrctl(rig, {"log", "read", "--out", dir.file("log.txt")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("The device's firmware version was not read"), std::string::npos)
        << r.err;
    std::string bytes;
    // The read has to fail: not even an empty file may be left behind.
    EXPECT_FALSE(platform::readWholeFile(dir.file("log.txt"), bytes)) << bytes;
}

TEST(LogCli, RefusalsAndUsage) {
    SimRig reader(test::setupFor(52), {.openPort = false});
    test::TempDir dir;
    // The command is well formed but the device is of the wrong kind, so the code is 1. The four
    // calls below are wrong in themselves and give 2: no output file, an option without its value,
    // an unknown action and an unknown option.
    const auto notFuel = zrctl(reader, {"log", "read", "--out", dir.file("log.txt")});
    EXPECT_EQ(notFuel.exitCode, 1);
    EXPECT_NE(notFuel.err.find("Only fuelling controllers keep an event log"), std::string::npos);
    EXPECT_EQ(zrctl(reader, {"log", "read"}).exitCode, 2);
    EXPECT_EQ(zrctl(reader, {"log", "read", "--out"}).exitCode, 2);
    EXPECT_EQ(zrctl(reader, {"log", "wipe"}).exitCode, 2);
    EXPECT_EQ(zrctl(reader, {"iotest", "--no"}).exitCode, 2);
    // Nothing is read when the file cannot be made.
    SimRig fuel(test::setupFor(53), {.openPort = false});
    const auto noFolder = zrctl(fuel, {"log", "read", "--csv", dir.file("none/log.csv")});
    EXPECT_EQ(noFolder.exitCode, 1);
    // Not one answer was given, so the output file is tried before the device is even identified.
    EXPECT_EQ(fuel.device.answerCount(), 0);
}

TEST(LogCli, EraseWithThePasswordOfAProtectedDevice) {
    sim::DeviceSetup setup = test::setupFor(64);
    setup.protectionLevel = 1;
    setup.password = "Secret12";
    SimRig rig(setup, {.openPort = false});
    // The last argument fills the program's standard input, newline included. The wrong password
    // goes first and on the same rig, so the later success also shows that a refused attempt
    // changes nothing.
    const auto wrong = zrctl(rig, {"log", "erase", "--password-stdin"}, {"Wrong123\n"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("Invalid password"), std::string::npos) << wrong.err;
    EXPECT_EQ(rig.device.eventLog()->entries().size(), 19u);

    const auto r = zrctl(rig, {"log", "erase", "--password-stdin"}, {"Secret12\n"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Log cleared"), std::string::npos);
    // The simulated log is not empty after an erase: it holds one entry, so a check for zero would
    // be wrong.
    EXPECT_EQ(rig.device.eventLog()->entries().size(), 1u);
}

TEST(IoTestCli, BothStepsWithAndWithoutThePrompt) {
    SimRig good(test::setupFor(72, 0x01), {.openPort = false});
    // --yes replaces the wait for Enter, but the wiring instructions are still printed.
    const auto passed = zrctl(good, {"iotest", "--yes"});
    EXPECT_EQ(passed.exitCode, 0) << passed.err;
    EXPECT_EQ(passed.out, "passed=yes\n");
    EXPECT_NE(passed.err.find("Connect the gray, blue, and pink wires"), std::string::npos);

    SimRig faulty(test::setupFor(72, 0x01), {.openPort = false});
    // Bits count from 0 and the messages count inputs from 1, so bit 2 is input 3.
    faulty.device.faults().ioOpenInputs = 1 << 2;
    // The single newline is the Enter that the prompt waits for.
    const auto failed = zrctl(faulty, {"iotest"}, {"\n"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "passed=no\n");
    const std::size_t prompt = failed.err.find("Connect the wires, then press Enter");
    const std::size_t fault = failed.err.find("Input 3 is closed (blue)");
    ASSERT_NE(prompt, std::string::npos) << failed.err;
    EXPECT_LT(prompt, fault);
    EXPECT_NE(failed.err.find("Test FAILED"), std::string::npos);

    // Inputs that cannot be read give no verdict either way.
    SimRig unread(test::setupFor(72, 0x01), {.openPort = false});
    unread.device.faults().refuseReadsAt = sim::kRegTestIo;
    const auto none = zrctl(unread, {"iotest", "--yes"});
    EXPECT_EQ(none.exitCode, 1);
    // The exit code is 1 for a failed test and for one without a result; the empty output is what
    // tells them apart, since a verdict always prints a passed= line here.
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("Device not responding: the test has no result"), std::string::npos)
        << none.err;
    EXPECT_EQ(none.err.find("Test FAILED"), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("Test passed"), std::string::npos) << none.err;

    // Nobody at the keyboard: the device leaves the test state.
    SimRig left(test::setupFor(52), {.openPort = false});
    // No input is supplied, so the prompt never gets its Enter and the command gives up.
    EXPECT_EQ(zrctl(left, {"iotest"}).exitCode, 1);
    // Read from the simulated device's own memory once the program has ended, so it shows the
    // state the device was left in, not what the program reported.
    EXPECT_EQ(
        left.device.withMemory([](sim::RegisterMemory& m) { return m.word(sim::kRegTestIo); }), 3);
}

}  // namespace
}  // namespace zr::cli
