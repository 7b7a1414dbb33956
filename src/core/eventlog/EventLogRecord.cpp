/*
 * Converts between the raw bytes of a log record and EventLogRecord. Decoding first classifies the
 * bytes and goes on only when they are valid; encoding writes the same offsets back and computes
 * the CRC itself. The 24 extra bytes of a long record are kept raw and are turned into text only
 * by the accessors, which read them as a version or as two names without knowing which was stored.
 * Choosing the right accessor is up to the caller.
 */
#include "core/eventlog/EventLogRecord.h"

#include <algorithm>

#include "core/firmware/LittleEndian.h"
#include "core/link/Crc8.h"
#include "core/link/DeviceType.h"
#include "core/platform/Cp1251.h"

namespace zr::eventlog {

using firmware::le32;
using firmware::storeLe32;

namespace {

// The CRC covers neither the status byte nor the extra bytes, so changing those leaves it valid.
constexpr std::size_t kCrcCovered = 38;  // bytes 0..37
constexpr std::size_t kStatusAt = 38;
constexpr std::size_t kCrcAt = 39;
constexpr std::size_t kEventCodeAt = 10;
constexpr std::uint8_t kEventMark = 0x11;  // bytes 11..17 of an event record
constexpr std::size_t kFuellerNameAt = 0;  // within the extra bytes
constexpr std::size_t kDriverNameAt = kFuellerNameBytes;

// The low half comes first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
std::uint64_t le64(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint64_t{le32(b, at)} | (std::uint64_t{le32(b, at + 4)} << 32);
}

void storeLe64(link::Bytes& out, std::size_t at, std::uint64_t v) {
    storeLe32(out, at, static_cast<std::uint32_t>(v));
    storeLe32(out, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// The marks occupy the upper seven bytes of what is the fueller ID in a transaction, and the event
// code its lowest byte. Bytes 05 11 11 11 11 11 11 11 from offset 10 thus read as event 5, not as
// ID 0x1111111111111105.
bool isEventRecord(std::span<const std::uint8_t> b) {
    return std::all_of(b.begin() + kEventCodeAt + 1, b.begin() + 18,
                       [](std::uint8_t x) { return x == kEventMark; });
}

std::string textAt(const EventLogRecord& r, std::size_t at, std::size_t length) {
    if (!r.longRecord) return {};
    const auto first = r.extra.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(first, first + static_cast<std::ptrdiff_t>(length), 0);
    return platform::cp1251ToUtf8(std::string(first, end));
}

// The text up to its first zero character, which ends it in the device as well.
void putText(EventLogRecord& r, std::size_t at, std::size_t length, std::string_view text) {
    std::string raw = platform::utf8ToCp1251(text);
    // find gives npos when there is no zero character, and min then keeps the whole size.
    raw.resize(std::min(raw.find('\0'), raw.size()));
    const auto first = r.extra.begin() + static_cast<std::ptrdiff_t>(at);
    std::fill_n(first, length, 0);
    // The cut is made after conversion to Windows-1251, where a character is one byte, so it
    // cannot split a letter. A text that fills its field has no zero after it, which is why textAt
    // also stops at the field length.
    std::copy_n(raw.begin(), std::min(raw.size(), length), first);
}

}  // namespace

bool recordsCarryVersion(std::uint8_t type, int version) {
    return (type == link::kTypeDuzi && version >= 119) ||
           (type == link::kTypeDoze && version >= 127);
}

std::size_t eventLogRecordBytes(std::uint8_t type, int version, bool surnameMode) {
    return recordsCarryVersion(type, version) || surnameMode ? kLongRecordBytes : kShortRecordBytes;
}

RecordState checkEventLogRecord(std::span<const std::uint8_t> b) {
    if (b.size() < kShortRecordBytes) return RecordState::TooShort;
    const bool noParameter =
        std::all_of(b.begin() + 6, b.begin() + 10, [](std::uint8_t x) { return x == 0xFF; });
    // Tested before the CRC so that a blank record is reported as Empty and not as BadCrc. The
    // size check above must stay first, as the fixed offsets up to 39 rely on it.
    if (noParameter && b[1] == 0xFF) return RecordState::Empty;
    if (link::crc8(b.first(kCrcCovered)) != b[kCrcAt]) return RecordState::BadCrc;
    return RecordState::Valid;
}

std::optional<EventLogRecord> decodeEventLogRecord(std::span<const std::uint8_t> b) {
    if (checkEventLogRecord(b) != RecordState::Valid) return std::nullopt;
    EventLogRecord r;
    r.packet = b[0];
    r.address = b[1];
    // The stored bits are taken as two's complement, so FF FF FF FF means -1 ml.
    r.fuelMl = static_cast<std::int32_t>(le32(b, 2));
    r.parameter = le32(b, 6);
    r.event = isEventRecord(b);
    if (r.event)
        r.eventCode = b[kEventCodeAt];
    else
        r.fuellerId = le64(b, 10);
    r.driverId = le64(b, 18);
    r.latitude = le32(b, 26);
    r.longitude = le32(b, 30);
    r.time = le32(b, 34);
    r.status = b[kStatusAt];
    // A length from 40 to 63 bytes counts as a short record, and its bytes past 40 are ignored.
    r.longRecord = b.size() >= kLongRecordBytes;
    if (r.longRecord) std::copy_n(b.begin() + kShortRecordBytes, r.extra.size(), r.extra.begin());
    return r;
}

std::vector<std::uint8_t> encodeEventLogRecord(const EventLogRecord& r, std::size_t recordBytes) {
    // The size comes from the argument and not from longRecord: a long record encoded at 40 bytes
    // loses its extra bytes, and a short one encoded at 64 gets whatever extra holds, zeros by
    // default.
    link::Bytes b(recordBytes >= kLongRecordBytes ? kLongRecordBytes : kShortRecordBytes, 0);
    b[0] = r.packet;
    b[1] = r.address;
    storeLe32(b, 2, static_cast<std::uint32_t>(r.fuelMl));
    storeLe32(b, 6, r.parameter);
    if (r.event) {
        b[kEventCodeAt] = r.eventCode;
        std::fill(b.begin() + kEventCodeAt + 1, b.begin() + 18, kEventMark);
    } else {
        storeLe64(b, 10, r.fuellerId);
    }
    storeLe64(b, 18, r.driverId);
    storeLe32(b, 26, r.latitude);
    storeLe32(b, 30, r.longitude);
    storeLe32(b, 34, r.time);
    b[kStatusAt] = r.status;
    // Must come after bytes 0..37 have been filled in.
    b[kCrcAt] = link::crc8(std::span(b).first(kCrcCovered));
    if (b.size() == kLongRecordBytes)
        std::copy(r.extra.begin(), r.extra.end(), b.begin() + kShortRecordBytes);
    return b;
}

std::string versionTextOf(const EventLogRecord& r) {
    return textAt(r, 0, kVersionTextBytes);
}

std::string fuellerNameOf(const EventLogRecord& r) {
    return textAt(r, kFuellerNameAt, kFuellerNameBytes);
}

std::string driverNameOf(const EventLogRecord& r) {
    return textAt(r, kDriverNameAt, kDriverNameBytes);
}

void setVersionText(EventLogRecord& r, std::string_view text) {
    r.longRecord = true;
    // Version and names share these bytes, so the whole area is cleared; otherwise the end of an
    // earlier driver name would remain behind a new version text.
    r.extra.fill(0);
    putText(r, 0, kVersionTextBytes, text);
}

void setNames(EventLogRecord& r, std::string_view fueller, std::string_view driver) {
    r.longRecord = true;
    r.extra.fill(0);
    putText(r, kFuellerNameAt, kFuellerNameBytes, fueller);
    putText(r, kDriverNameAt, kDriverNameBytes, driver);
}

}  // namespace zr::eventlog
