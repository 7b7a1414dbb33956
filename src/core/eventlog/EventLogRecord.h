#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr::eventlog {

// The fuelling controller's event log: up to 1024 records, record i read as one request
// of S/2 registers at 12000 + i (the address advances by one per record, whatever its
// size). Writing 1 to register 12000 erases the log.
inline constexpr std::uint16_t kRegEventLog = 12000;
inline constexpr std::size_t kEventLogRecords = 1024;
inline constexpr std::size_t kShortRecordBytes = 40;
inline constexpr std::size_t kLongRecordBytes = 64;
inline constexpr std::size_t kVersionTextBytes = 16;
inline constexpr std::size_t kFuellerNameBytes = 6;
inline constexpr std::size_t kDriverNameBytes = 18;

// Devices whose records carry the firmware version text of power-on and firmware-update
// events: type 0x40 from version 1.19, type 0x35 from 1.27 (major x 100 + minor).
bool recordsCarryVersion(std::uint8_t typeCode, int firmwareVersion);
// 64 bytes on those devices and whenever the device keeps card holders' names, else 40.
std::size_t eventLogRecordBytes(std::uint8_t typeCode, int firmwareVersion, bool surnameMode);

// One record, decoded.
struct EventLogRecord {
    std::uint8_t packet = 0;
    std::uint8_t address = 0;
    std::int32_t fuelMl = 0;      // fuel dispensed, millilitres
    std::uint32_t parameter = 0;  // T in seconds (transactions); the event's value (events)
    bool event = false;           // bytes 11..17 all 0x11
    std::uint8_t eventCode = 0;   // byte 10 of an event
    std::uint64_t fuellerId = 0;  // transactions
    std::uint64_t driverId = 0;
    std::uint32_t latitude = 0;  // 1/1,200,000 degree
    std::uint32_t longitude = 0;
    std::uint32_t time = 0;  // seconds since 1970, UTC
    std::uint8_t status = 0;
    // 64-byte records only: bytes 40..63. They hold the version text of power-on and
    // firmware-update events (40..55) or, in surname mode, the two names (40..45 fueller,
    // 46..63 driver); the accessors below read them either way.
    bool longRecord = false;
    std::array<std::uint8_t, kLongRecordBytes - kShortRecordBytes> extra{};

    double litres() const { return fuelMl * 0.001; }
    bool operator==(const EventLogRecord&) const = default;
};

inline constexpr double kUnitsPerDegree = 1200000.0;
inline double degrees(std::uint32_t raw) {
    return raw / kUnitsPerDegree;
}

// What a record's bytes are.
enum class RecordState {
    Valid,
    Empty,    // bytes 6..9 all 0xFF and byte 1 0xFF: never written or erased
    BadCrc,   // the CRC-8 of bytes 0..37 is not byte 39
    TooShort  // fewer than 40 bytes
};
RecordState checkEventLogRecord(std::span<const std::uint8_t> bytes);

// The record in `bytes` (40 or 64 of them; more are ignored beyond 64), when it is a
// valid one.
std::optional<EventLogRecord> decodeEventLogRecord(std::span<const std::uint8_t> bytes);

// The record's bytes as the device keeps them, with its CRC: 40 bytes, or 64 with the
// extra bytes when `recordBytes` asks for them.
std::vector<std::uint8_t> encodeEventLogRecord(const EventLogRecord& record,
                                               std::size_t recordBytes);

// The texts of a 64-byte record's extra bytes as UTF-8 (the device keeps Windows-1251),
// each cut at its first zero byte; empty for a 40-byte record.
std::string versionTextOf(const EventLogRecord& record);
std::string fuellerNameOf(const EventLogRecord& record);
std::string driverNameOf(const EventLogRecord& record);
// Make a record 64 bytes long and put the text(s) into its extra bytes, zero-filled
// after them and cut to their fields.
void setVersionText(EventLogRecord& record, std::string_view text);
void setNames(EventLogRecord& record, std::string_view fueller, std::string_view driver);

// A record with its place in the log: entry = record index + 1, as the file numbers it.
struct EventLogEntry {
    int entry = 0;
    EventLogRecord record;
    bool operator==(const EventLogEntry&) const = default;
};

}  // namespace zr::eventlog
