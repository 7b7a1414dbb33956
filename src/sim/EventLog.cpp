/*
 * Simulates a controller's event log: slots of decoded records that are turned into bytes only
 * when a read asks for them. installEventLog fills the log, shares it with the device and adds two
 * hooks: reads encode one slot into the register memory, and a write of 1 erases the log. The log
 * has its own mutex, so it can be filled or listed without the device's lock. The fill functions
 * build their records with the small helpers below and store them through set.
 */
#include "sim/EventLog.h"

#include <chrono>
#include <memory>

#include "core/link/DeviceType.h"
#include "sim/DeviceRegisters.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

using eventlog::EventLogRecord;

namespace {

constexpr std::uint8_t kIllegalAddress = 0x02;
// Registers a record request may reach: the last record's address plus a long record.
constexpr std::uint16_t kLogRegisters = eventlog::kEventLogRecords + eventlog::kLongRecordBytes / 2;
constexpr std::uint8_t kLogEraseEvent = 5;

// 05.03.2024 06:58:10 UTC, when the sample log begins.
constexpr std::uint32_t kSampleStart = 1709621890;
constexpr std::uint32_t kDay = 86400;
// 55.00000 and 55.75000 north, 37.60000 east, in 1/1,200,000 degree.
constexpr std::uint32_t kLatitude55 = 66000000;
constexpr std::uint32_t kLatitude5575 = 66900000;
constexpr std::uint32_t kLongitude376 = 45120000;

// Dotted form is the high part, then the low 16 bits: 91 * 65536 + 47392 = 6011168.
constexpr std::uint64_t kAttendantCard = 6011168;  // 091.47392
constexpr std::uint64_t kDriverCardA = 4660;
// The digits of the attendant's dotted form without the dot, yet a different card number.
constexpr std::uint64_t kDriverCardB = 9147392;

EventLogRecord event(std::uint8_t code, std::uint32_t time, std::uint8_t address,
                     std::uint32_t value = 0) {
    EventLogRecord r;
    r.event = true;
    r.eventCode = code;
    r.parameter = value;
    r.time = time;
    r.address = address;
    return r;
}

EventLogRecord versionEvent(std::uint8_t code, std::uint32_t time, std::uint8_t address,
                            const std::string& version) {
    EventLogRecord r = event(code, time, address);
    eventlog::setVersionText(r, version);
    return r;
}

// The inputs of one sample transaction; time is Unix time, seconds is how long the fuelling took.
struct Fuelling {
    std::uint32_t time;
    std::uint64_t fueller;
    std::uint64_t driver;
    std::int32_t millilitres;
    std::uint32_t seconds;
    const char* fuellerName;
    const char* driverName;
};

// The duration goes into parameter, the field that event() uses for an event's value. The position
// is the same for every call; a caller wanting another changes the returned record.
EventLogRecord transaction(const Fuelling& f, std::uint8_t address, std::uint8_t packet) {
    EventLogRecord r;
    r.packet = packet;
    r.address = address;
    r.fuelMl = f.millilitres;
    r.parameter = f.seconds;
    r.fuellerId = f.fueller;
    r.driverId = f.driver;
    r.latitude = kLatitude55;
    r.longitude = kLongitude376;
    r.time = f.time;
    eventlog::setNames(r, f.fuellerName, f.driverName);
    return r;
}

// Worked out anew for each request, because a write to the surname register can change the record
// length while the device runs.
std::size_t recordBytesNow(const RegisterMemory& m, std::uint8_t type, int version) {
    return eventlog::eventLogRecordBytes(type, version, m.word(kRegSurnameMode) == 1);
}

// One step of a countdown fault: true when it reaches the request it names.
bool reaches(std::atomic<int>& at, std::size_t index) {
    int n = at.load();
    // The negative check comes before the cast, which would turn -1 into a huge index. Swapping in
    // -1 disarms the fault, so it fires once, and of two simultaneous callers only one gets true.
    return n >= 0 && static_cast<std::size_t>(n) == index && at.compare_exchange_strong(n, -1);
}

}  // namespace

EventLog::EventLog() : slots_(eventlog::kEventLogRecords) {}

void EventLog::set(std::size_t index, const EventLogRecord& record) {
    std::lock_guard lock(mutex_);
    // An index past the end is ignored; the slot count stays fixed.
    if (index < slots_.size()) slots_[index] = {record, false};
}

void EventLog::setWithBadCrc(std::size_t index, const EventLogRecord& record) {
    std::lock_guard lock(mutex_);
    // The record is kept intact with a mark; the damage is done in bytes() when it is encoded.
    if (index < slots_.size()) slots_[index] = {record, true};
}

void EventLog::clear() {
    std::lock_guard lock(mutex_);
    // Slots are emptied one by one, not removed, since set() and bytes() rely on the vector's
    // size.
    for (Slot& s : slots_) s = {};
}

std::vector<std::uint8_t> EventLog::bytes(std::size_t index, std::size_t recordBytes) const {
    std::lock_guard lock(mutex_);
    // An index past the end reads like an empty slot.
    if (index >= slots_.size() || !slots_[index].record)
        return std::vector<std::uint8_t>(recordBytes, 0xFF);
    auto bytes = eventlog::encodeEventLogRecord(*slots_[index].record, recordBytes);
    // XOR with a nonzero value changes the byte whatever it held, so the CRC cannot match by
    // chance. Byte 39 ends the 40-byte record and keeps its place in the 64-byte one, so
    // recordBytes must be at least 40.
    if (slots_[index].badCrc) bytes[39] ^= 0x5A;
    return bytes;
}

// Entry numbers start at 1 and keep the gaps: slot 4 gives entry 5 and slot 6 gives entry 7 when
// slot 5 is empty. Records marked with a bad CRC are left out, so the sample's 20 records give 19
// entries.
std::vector<eventlog::EventLogEntry> EventLog::entries() const {
    std::lock_guard lock(mutex_);
    std::vector<eventlog::EventLogEntry> out;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].record && !slots_[i].badCrc)
            out.push_back({static_cast<int>(i + 1), *slots_[i].record});
    return out;
}

void fillSampleEventLog(EventLog& log, std::uint8_t address, const std::string& version) {
    log.clear();
    // Times rise with the slot index, from t0 in slot 0 to t0 + 180000 seconds, 50 hours later, in
    // slot 20. Keep that order when adding records.
    const std::uint32_t t0 = kSampleStart;
    const std::uint32_t day2 = t0 + kDay;
    const Fuelling fuellings[] = {
        {t0 + 4610, kAttendantCard, kDriverCardA, 12345, 95, "Иванов", "Петров Сергей"},
        {t0 + 9710, kAttendantCard, kDriverCardB, 40260, 140, "Иванов", "Сидоров"},
        {day2 + 7310, kAttendantCard, kDriverCardA, 55000, 180, "Иванов", "Kozlov"},
        // A driver card whose number has its top bit set.
        {day2 + 9000, kAttendantCard, 0x8000000000001234ull, 8000, 61, "Орлова", "Белов"},
        {t0 + 2 * kDay + 3600, kAttendantCard, kDriverCardB, 23400, 120, "Орлова", "Сидоров"},
    };
    log.set(0, versionEvent(0, t0, address, version));
    log.set(1, event(6, t0 + 120, address));
    log.set(2, event(9, t0 + 300, address, 45));
    log.set(3, event(10, t0 + 320, address, 2));
    log.set(4, transaction(fuellings[0], address, 1));
    // Slot 5 stays empty.
    log.set(6, transaction(fuellings[1], address, 2));
    log.set(7, event(2, t0 + 10000, address));
    // This record uses up packet number 3, so a reader that rejects it sees packets 1, 2 and 4.
    log.setWithBadCrc(8, transaction({t0 + 10500, kAttendantCard, kDriverCardA, 999999, 30,
                                      "Иванов", "Петров Сергей"},
                                     address, 3));
    log.set(9, event(11, t0 + 20000, address));
    log.set(10, versionEvent(7, t0 + 20600, address, version));
    log.set(11, versionEvent(0, t0 + 20660, address, version));
    log.set(12, event(4, t0 + 21000, address, 45));
    log.set(13, event(8, t0 + 21060, address, 0x1A2B));
    // set() stores a copy, so the status and latitude have to be changed before the call.
    EventLogRecord third = transaction(fuellings[2], address, 4);
    third.status = 1;
    third.latitude = kLatitude5575;
    log.set(14, third);
    log.set(15, event(12, day2 + 8000, address));
    log.set(16, event(13, day2 + 8100, address));
    // Address FF with a parameter: not an empty record.
    log.set(17, transaction(fuellings[3], 0xFF, 5));
    log.set(18, event(3, day2 + 9100, address));
    log.set(19, transaction(fuellings[4], address, 6));
    log.set(20, event(1, t0 + 2 * kDay + 7200, address));
}

void fillEventLog(EventLog& log, EventLogFill fill, std::uint8_t address,
                  const std::string& version) {
    switch (fill) {
        case EventLogFill::Sample:
            fillSampleEventLog(log, address, version);
            break;
        case EventLogFill::Empty:
            log.clear();
            break;
        case EventLogFill::Full:
            // No clear is needed, as every slot is overwritten. Each record is 600 seconds, one
            // card number and 10 ml on from the last: slot 2 has card 4662 and 10020 ml.
            for (std::size_t i = 0; i < eventlog::kEventLogRecords; ++i) {
                const Fuelling f{kSampleStart + static_cast<std::uint32_t>(i) * 600,
                                 kAttendantCard,
                                 kDriverCardA + i,
                                 static_cast<std::int32_t>(10000 + i * 10),
                                 60,
                                 "Иванов",
                                 "Водитель"};
                // The packet number wraps at 256, so slot 256 has packet 0 again.
                log.set(i, transaction(f, address, static_cast<std::uint8_t>(i)));
            }
            break;
    }
}

void installEventLog(VirtualDevice& device, platform::Clock& clock) {
    const DeviceSetup setup = device.setup();
    auto log = std::make_shared<EventLog>();
    fillSampleEventLog(*log, setup.address, setup.version);
    device.setEventLog(log);
    // The firmware version is parsed once here, unlike the surname mode, which is looked up at
    // each request.
    const int version = link::parseFirmwareVersion(setup.version);
    device.withMemory([](RegisterMemory& m) { m.hold(kRegEventLog, kLogRegisters); });

    // The hooks keep this pointer into the device and a reference to the clock, so both must
    // outlive them.
    Faults* faults = &device.faults();
    device.onRead(kRegEventLog, kLogRegisters,
                  [log, faults, type = setup.typeCode, version](
                      RegisterMemory& m, std::uint16_t reg, std::uint16_t count) {
                      const std::size_t index = reg - kRegEventLog;
                      const std::size_t size = recordBytesNow(m, type, version);
                      // The count must match the record size exactly: with 40-byte records, 20
                      // registers from 12003 give slot 3, and 32 registers are refused.
                      if (index >= eventlog::kEventLogRecords || count * 2u != size)
                          return std::optional<std::uint8_t>(kIllegalAddress);
                      // Tested after the range check, so a refused request does not use up the
                      // fault.
                      if (reaches(faults->eventLogSilentFrom, index)) {
                          faults->loseNextAnswer = true;
                          faults->silent = true;
                      }
                      // Neighbouring records start one register apart but are 20 or 32 registers
                      // long, so they overlap in memory. Slot 3 fills 12003 to 12022 and slot 4
                      // then overwrites all but the first of these, which is why each read encodes
                      // its slot afresh.
                      m.setBytes(reg, log->bytes(index, size));
                      return std::optional<std::uint8_t>();
                  });
    device.onWrite(
        kRegEventLog, 1,
        [log, &clock, address = setup.address](RegisterMemory& m, std::uint16_t,
                                               std::span<const std::uint8_t>) {
            // Any other value is accepted and leaves the log as it is.
            if (m.word(kRegEventLog) != 1) return std::optional<std::uint8_t>();
            log->clear();
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                clock.wallNow().time_since_epoch());
            // Must follow the clear, which would otherwise wipe this event too.
            log->set(0, event(kLogEraseEvent, static_cast<std::uint32_t>(now.count()), address));
            return std::optional<std::uint8_t>();
        });
}

}  // namespace zr::sim
