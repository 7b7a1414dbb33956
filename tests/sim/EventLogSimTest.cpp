// The simulated fuel controller's event log and test register as the line sees them, and
// the zrsim options that set them up.
#include <gtest/gtest.h>

#include "core/eventlog/EventLogRecord.h"
#include "sim/DeviceRegisters.h"
#include "sim/EventLog.h"
#include "sim/SimOptions.h"
#include "support/SimRig.h"

namespace zr::sim {
namespace {

using namespace std::chrono_literals;
using eventlog::kRegEventLog;

// The log is addressed like the card lists, one register per record number, and a read must cover
// whole records: 20 registers for 40 bytes, 32 registers for 64 bytes.
TEST(EventLogSim, RecordsAreReadWholeAtTheSizeTheDeviceUses) {
    // DOZE-1.20 keeps 40-byte records until it keeps names.
    DeviceSetup setup = test::setupFor(53);
    setup.version = "DOZE-1.20";
    test::SimRig rig(setup);
    auto read = [&](std::uint16_t index, std::uint16_t registers) {
        return rig.link.readRegisters(static_cast<std::uint16_t>(kRegEventLog + index), registers,
                                      200ms);
    };
    const auto record = read(4, 20);
    ASSERT_TRUE(record.ok());
    const auto decoded = eventlog::decodeEventLogRecord(record.data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->fuelMl, 12345);
    EXPECT_EQ(read(4, 32).exceptionCode, 0x02);  // not a whole record
    // Record numbers run from 0 to 1023, so 1024 is the first one refused.
    EXPECT_EQ(read(1024, 20).exceptionCode, 0x02);
    // Records 5 and 8 of the sample log can be read over the line but hold no usable event. The
    // record has a check of its own, apart from the frame's, so a good answer can still carry a
    // bad record.
    EXPECT_EQ(eventlog::checkEventLogRecord(read(5, 20).data), eventlog::RecordState::Empty);
    EXPECT_EQ(eventlog::checkEventLogRecord(read(8, 20).data), eventlog::RecordState::BadCrc);

    // Sets the mode directly in the device's memory, not over the line. From then on a record
    // takes 32 registers, and the 20-register read that worked above is refused.
    rig.device.withMemory([](RegisterMemory& m) { m.setWord(kRegSurnameMode, 1); });
    EXPECT_EQ(read(4, 20).exceptionCode, 0x02);
    const auto withNames = read(4, 32);
    ASSERT_TRUE(withNames.ok());
    EXPECT_EQ(eventlog::driverNameOf(*eventlog::decodeEventLogRecord(withNames.data)),
              "Петров Сергей");
}

TEST(EventLogSim, OptionsOfTheLogAndTheTestRegister) {
    std::string error;
    const auto o = parseSimOptions({"--type", "64", "--event-log", "full", "--log-silent-at", "100",
                                    "--io-open", "2,5", "--io-shorted", "6"},
                                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->eventLog, EventLogFill::Full);
    EXPECT_EQ(o->logSilentAt, 100);
    // Input n sets bit n - 1: inputs 2 and 5 give 0x02 + 0x10 = 0x12, and input 6 alone gives
    // 0x20.
    EXPECT_EQ(o->ioOpen, 0x12);
    EXPECT_EQ(o->ioShorted, 0x20);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--type", "53", "--event-log", "long"},
         "--event-log long: the event log is sample, empty or full"},
        {{"--type", "53", "--log-silent-at", "1024"},
         "--log-silent-at 1024: a record number is a decimal number 0..1023"},
        {{"--io-open", "7"}, "--io-open 7: a list of inputs 1..6, such as 2,5"},
        {{"--io-shorted", "1,,2"}, "--io-shorted 1,,2: a list of inputs 1..6, such as 2,5"},
        {{"--type", "52", "--event-log", "empty"},
         "--event-log and --log-silent-at need a fuel controller"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(parseSimOptions(c.args, error)) << c.error;
        // Compares only as many characters as the table gives, so an entry may stop early and the
        // real message may go on after it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }

    EventLog log;
    fillEventLog(log, EventLogFill::Full, 0xD0, "DUZI-1.25");
    const auto entries = log.entries();
    // Must hold before back() is used below, which needs a list that is not empty.
    ASSERT_EQ(entries.size(), eventlog::kEventLogRecords);
    // The entry number counts from one, unlike the record number on the line: the last record has
    // number 1023 and entry 1024.
    EXPECT_EQ(entries.back().entry, 1024);
    EXPECT_FALSE(entries.back().record.event);
}

}  // namespace
}  // namespace zr::sim
