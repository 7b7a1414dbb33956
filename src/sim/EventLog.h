#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Clock.h"
#include "core/eventlog/EventLogRecord.h"

namespace zr::sim {

class VirtualDevice;

// The fuelling controller's event log: 1024 slots, each empty (its bytes all 0xFF, as
// erased memory reads) or holding a record. Record i is read as one request of S/2
// registers at 12000 + i, S being 64 bytes on devices whose records carry the version
// (type 64 from 1.19, type 53 from 1.27) or while the device keeps names (register
// 002C = 1), else 40; any other request in the log's registers is refused. Writing 1
// to register 12000 erases the log, which then holds one "log erase" event.
class EventLog {
  public:
    EventLog();

    void set(std::size_t index, const eventlog::EventLogRecord& record);
    // A record whose CRC byte is spoiled, as a worn memory cell might give it.
    void setWithBadCrc(std::size_t index, const eventlog::EventLogRecord& record);
    void clear();
    // The bytes of slot `index` as a read of `recordBytes` bytes gives them.
    std::vector<std::uint8_t> bytes(std::size_t index, std::size_t recordBytes) const;
    // The records held, with their slots, in slot order.
    std::vector<eventlog::EventLogEntry> entries() const;

  private:
    struct Slot {
        std::optional<eventlog::EventLogRecord> record;
        bool badCrc = false;
    };
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
};

// What a simulated fuel controller's log holds when it starts.
enum class EventLogFill {
    Sample,  // sampleEventLog()
    Empty,
    Full,  // 1024 transactions: the longest download there is
};

// A day and a half of a fuel controller's life: power on and off, configuration,
// card-list, firmware and protection events, fuelling transactions with the attendant's
// and the driver's names, codes 2 and 3 (which the program prints no line for), empty
// slots, a record at address FF, and one record with a bad CRC (slot 8). Records carry
// the device's address and its version text.
void fillSampleEventLog(EventLog& log, std::uint8_t address, const std::string& versionText);
void fillEventLog(EventLog& log, EventLogFill fill, std::uint8_t address,
                  const std::string& versionText);

// Gives a fuel controller its event log, filled with the sample (then reachable through
// VirtualDevice::eventLog()); the erase event takes its time from `clock`. The fault
// `eventLogSilentFrom` makes the device go silent when that record is asked for.
void installEventLog(VirtualDevice& device, platform::Clock& clock);

}  // namespace zr::sim
