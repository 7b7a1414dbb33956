/*
 * Turns log records into comma-separated rows and parses such rows back into records. Column is
 * the shared key: it numbers the cells in rowOf, picks the header text from kNames and, on
 * reading, indexes the positions found in the header row. Reading checks the header first, then
 * takes each row through a RowReader that remembers its first bad column; one bad cell ends the
 * read with an error and no partial table. Writing and parsing helpers come in pairs, such as
 * litresText with millilitresOf, so a change to one must be matched in the other.
 */
#include "core/eventlog/EventLogCsv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/app/Language.h"
#include "core/cards/DelimitedText.h"
#include "core/config/TextFields.h"
#include "core/platform/Clock.h"

namespace zr::eventlog {

namespace {

// The values serve as array indices, so they run from 0 without gaps and kColumnCount stays last.
// A new column needs its name at the same place in kNames; files without that name in their header
// are then refused.
enum Column {
    kEntry,
    kTime,
    kKind,
    kEventCode,
    kEvent,
    kFuel,
    kTSec,
    kEventValue,
    kFuellerId,
    kDriverId,
    kFuellerName,
    kDriverName,
    kLatitude,
    kLongitude,
    kAddress,
    kPacket,
    kStatus,
    kVersion,
    kColumnCount
};

constexpr std::array<const char*, kColumnCount> kNames = {
    "entry",    "time",        "kind",       "event_code", "event",        "fuel_l",
    "t_sec",    "event_value", "fueller_id", "driver_id",  "fueller_name", "driver_name",
    "latitude", "longitude",   "address",    "packet",     "status",       "version"};

constexpr const char* kTransaction = "transaction";
constexpr const char* kEventKind = "event";
constexpr char kSeparator = ',';
constexpr int kDegreeDecimals = 7;

// ---- Cells written ----

bool looksLikeFormula(std::string_view text) {
    // The test for empty comes first because front() needs at least one character.
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string textCell(const std::string& text) {
    return looksLikeFormula(text) ? "'" + text : text;
}

std::string isoTime(std::uint32_t time) {
    return platform::civilTimeText(time, "%Y-%m-%dT%H:%M:%SZ");
}

std::string litresText(std::int32_t millilitres) {
    // Widened to 64 bits so that the lowest 32-bit value can be negated: -2147483648 gives
    // "-2147483.648". The sign is printed apart from the digits, since -5 / 1000 is 0 and would
    // lose it; -5 ml gives "-0.005".
    const std::int64_t ml = millilitres;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(ml < 0 ? -ml : ml);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%03llu", ml < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned long long>(magnitude % 1000));
    return text;
}

cards::DelimitedRow rowOf(const EventLogEntry& e, const EventLogFormat& f) {
    const EventLogRecord& r = e.record;
    // The row starts with all cells empty, and those that do not apply to the record's kind stay
    // so: an event has no t_sec, fueller_id or names, a transaction no event cells or version.
    cards::DelimitedRow row(kColumnCount);
    row[kEntry] = std::to_string(e.entry);
    row[kTime] = isoTime(r.time);
    row[kKind] = r.event ? kEventKind : kTransaction;
    if (r.event) {
        row[kEventCode] = std::to_string(r.eventCode);
        row[kEvent] = textCell(eventDescription(r, f).value_or(""));
        row[kEventValue] = std::to_string(r.parameter);
        row[kVersion] = textCell(shownVersionText(r, f));
    } else {
        // A transaction's parameter is shown as signed, an event's as unsigned: the same bits
        // 0xFFFFFFFF give "-1" here and "4294967295" above. The reader makes the opposite cast.
        row[kTSec] = std::to_string(static_cast<std::int32_t>(r.parameter));
        row[kFuellerId] = std::to_string(r.fuellerId);
        if (f.surnameMode) {
            row[kFuellerName] = textCell(fuellerNameOf(r));
            row[kDriverName] = textCell(driverNameOf(r));
        }
    }
    row[kFuel] = litresText(r.fuelMl);
    row[kDriverId] = std::to_string(r.driverId);
    row[kLatitude] = config::fixedText(degrees(r.latitude), kDegreeDecimals);
    row[kLongitude] = config::fixedText(degrees(r.longitude), kDegreeDecimals);
    row[kAddress] = std::to_string(r.address);
    row[kPacket] = std::to_string(r.packet);
    row[kStatus] = std::to_string(r.status);
    return row;
}

// ---- Cells read ----

std::string plainText(std::string text) {
    // Drops the apostrophe just where a formula character follows it: "'-x" becomes "-x", while
    // "'abc" keeps its own.
    if (text.size() > 1 && text.front() == '\'' &&
        looksLikeFormula(std::string_view(text).substr(1)))
        text.erase(0, 1);
    return text;
}

// Accepts a cell only if the entire text is one decimal number within min..max. from_chars stops
// at the first character it cannot use, so the end is compared as well: "12 " and "1.5" are
// refused. For unsigned types a minus sign is refused too, and "256" does not fit std::uint8_t.
// Leading zeros are fine, which timeOf relies on for "08".
template <typename T>
std::optional<T> wholeNumber(std::string_view text, T min, T max) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> unsignedNumber(std::string_view text) {
    return wholeNumber<T>(text, 0, std::numeric_limits<T>::max());
}

// "[-]digits.ddd": litres to millilitres, exactly.
std::optional<std::int32_t> millilitresOf(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    // Missing decimals count as zeros on the right: "12.5" becomes 12 and "500", hence 12500 ml,
    // and "12" becomes 12000. More than three decimals are refused rather than rounded.
    std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
    if (fraction.size() > 3) return std::nullopt;
    fraction.resize(3, '0');
    const auto litres = unsignedNumber<std::uint32_t>(whole);
    const auto ml = unsignedNumber<std::uint32_t>(fraction);
    if (!litres || !ml) return std::nullopt;
    // The sign was taken off first and is applied to the sum, so "-0.005" gives -5 although its
    // whole part is 0. The sum is made in 64 bits, where even the largest litres value fits before
    // the range check.
    const std::int64_t value = (std::int64_t{*litres} * 1000 + *ml) * (negative ? -1 : 1);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> positionOf(std::string_view text) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto value = config::parseDecimal(text);
    if (!value) return std::nullopt;
    // Rounds to the nearest unit, because cutting off could land one unit lower when the printed
    // decimals fall just short of the stored value.
    const double raw = std::round(*value * kUnitsPerDegree);
    if (raw < 0 || raw > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(raw);
}

// "YYYY-MM-DDThh:mm:ssZ" back to seconds since 1970.
std::optional<std::uint32_t> timeOf(std::string_view t) {
    // The fixed length is checked before any indexing, so the positions and substr calls below
    // stay inside the text.
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    const auto year = unsignedNumber<std::uint32_t>(t.substr(0, 4));
    const auto month = unsignedNumber<std::uint32_t>(t.substr(5, 2));
    const auto day = unsignedNumber<std::uint32_t>(t.substr(8, 2));
    const auto hour = unsignedNumber<std::uint32_t>(t.substr(11, 2));
    const auto minute = unsignedNumber<std::uint32_t>(t.substr(14, 2));
    const auto second = unsignedNumber<std::uint32_t>(t.substr(17, 2));
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const std::int64_t days = platform::daysFromCivil(*year, *month, *day);
    // For "2024-03-05T08:15:00Z" this is 19787 * 86400 + 8 * 3600 + 15 * 60 = 1709626500.
    const std::int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second;
    // A day that the month does not have comes out as another date: refused.
    if (seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max() ||
        isoTime(static_cast<std::uint32_t>(seconds)) != t)
        return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

// Reads the cells of one row by Column, wherever the file has them. A failed cell yields a zero
// value and reading goes on, so the values may be used only after bad() has been found empty. It
// keeps references: the row and the position table must outlive it.
class RowReader {
  public:
    RowReader(const cards::DelimitedRow& row, const std::array<std::size_t, kColumnCount>& at)
        : row_(row), at_(at) {}

    std::string cell(Column c) const {
        const std::size_t i = at_[c];
        // A row shorter than the header reads as if its missing cells were empty.
        return i < row_.size() ? row_[i] : std::string();
    }
    // A cell that must hold a value: the column it failed on goes into `bad`.
    template <typename T, typename Parse>
    T need(Column c, Parse parse) {
        if (auto v = parse(cell(c))) return *v;
        // Keeps the first failure, so the error names the column that was read first, not the last
        // one to fail.
        if (!bad_) bad_ = c;
        return T{};
    }
    // A cell that may be empty.
    template <typename T, typename Parse>
    T optional(Column c, Parse parse) {
        return cell(c).empty() ? T{} : need<T>(c, parse);
    }
    std::optional<Column> bad() const { return bad_; }

  private:
    const cards::DelimitedRow& row_;
    const std::array<std::size_t, kColumnCount>& at_;
    std::optional<Column> bad_;
};

// A text that the device's bytes cannot hold (one starting with a zero character) leaves
// the record as short as a record without it.
void keepOnlyTexts(EventLogRecord& r) {
    // Only the flag is cleared; the bytes in extra are left as they are.
    if (std::all_of(r.extra.begin(), r.extra.end(), [](std::uint8_t b) { return b == 0; })) {
        r.longRecord = false;
    }
}

bool blankRow(const cards::DelimitedRow& row) {
    for (const auto& c : row)
        if (!c.empty()) return false;
    return true;
}

std::string rowError(std::size_t row, const std::string& what) {
    // The buffer holds just the row prefix; the message is appended as a string and can have any
    // length.
    char text[64];
    std::snprintf(text, sizeof text, app::tr2("Строка %zu: ", "Row %zu: "), row);
    return text + what;
}

}  // namespace

std::string writeEventLogCsv(const std::vector<EventLogEntry>& entries, const EventLogFormat& f) {
    std::vector<cards::DelimitedRow> rows;
    rows.reserve(entries.size() + 1);
    rows.emplace_back(kNames.begin(), kNames.end());
    for (const EventLogEntry& e : entries) rows.push_back(rowOf(e, f));
    return cards::writeDelimited(rows, kSeparator);
}

// Rows are numbered from 1 with the header as row 1, so the data row at index i is reported as i +
// 1. Blank rows are skipped but still counted.
std::optional<EventLogTable> readEventLogCsv(std::string_view bytes, std::string& error) {
    const auto rows = cards::readDelimited(cards::decodeTextFile(bytes), kSeparator);
    if (rows.empty()) {
        error = app::tr2("Файл пустой", "File is empty");
        return std::nullopt;
    }
    std::array<std::size_t, kColumnCount> at{};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        // Names must match exactly, and if one appears twice the first counts. The event column is
        // required as well, though its text is not read back: event_code holds what is needed.
        const auto found = std::find(rows[0].begin(), rows[0].end(), kNames[c]);
        if (found == rows[0].end()) {
            error = app::tr2("Нет столбца ", "No column ") + std::string(kNames[c]);
            return std::nullopt;
        }
        at[c] = static_cast<std::size_t>(found - rows[0].begin());
    }

    EventLogTable table;
    // The file has no cells for the format, so it is rebuilt here: this flag is fixed, and
    // surnameMode turns on with the first row that carries a name.
    table.format.versionedDevice = true;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (blankRow(rows[i])) continue;
        RowReader in(rows[i], at);
        EventLogEntry e;
        EventLogRecord& r = e.record;
        e.entry = in.need<int>(kEntry, [](const std::string& s) {
            return wholeNumber<int>(s, 1, static_cast<int>(kEventLogRecords));
        });
        r.time = in.need<std::uint32_t>(kTime, timeOf);
        const std::string kind = in.cell(kKind);
        // An earlier bad cell takes precedence: the row is then read on as a transaction and
        // refused by the check at the end.
        if (kind != kTransaction && kind != kEventKind && !in.bad()) {
            error = rowError(i + 1, app::tr2("неизвестный вид записи ", "unknown kind ") + kind);
            return std::nullopt;
        }
        r.event = kind == kEventKind;
        r.fuelMl = in.need<std::int32_t>(kFuel, millilitresOf);
        r.driverId = in.need<std::uint64_t>(kDriverId, unsignedNumber<std::uint64_t>);
        r.latitude = in.need<std::uint32_t>(kLatitude, positionOf);
        r.longitude = in.need<std::uint32_t>(kLongitude, positionOf);
        r.address = in.need<std::uint8_t>(kAddress, unsignedNumber<std::uint8_t>);
        r.packet = in.need<std::uint8_t>(kPacket, unsignedNumber<std::uint8_t>);
        r.status = in.need<std::uint8_t>(kStatus, unsignedNumber<std::uint8_t>);
        if (r.event) {
            r.eventCode = in.need<std::uint8_t>(kEventCode, unsignedNumber<std::uint8_t>);
            // An empty value cell is read as 0, whereas an empty event_code is an error.
            r.parameter = in.optional<std::uint32_t>(kEventValue, unsignedNumber<std::uint32_t>);
            // Only the events that show a version keep one.
            const std::string version = plainText(in.cell(kVersion));
            if (!version.empty() && (r.eventCode == 0 || r.eventCode == 7))
                setVersionText(r, version);
            keepOnlyTexts(r);
        } else {
            r.fuellerId = in.need<std::uint64_t>(kFuellerId, unsignedNumber<std::uint64_t>);
            r.parameter = static_cast<std::uint32_t>(
                in.optional<std::int32_t>(kTSec, [](const std::string& s) {
                    return wholeNumber<std::int32_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max());
                }));
            const std::string fueller = plainText(in.cell(kFuellerName));
            const std::string driver = plainText(in.cell(kDriverName));
            // One named row switches the mode for the whole table; rows without names do not
            // switch it back.
            if (!fueller.empty() || !driver.empty()) {
                setNames(r, fueller, driver);
                table.format.surnameMode = true;
            }
            keepOnlyTexts(r);
        }
        // Must stay ahead of push_back, since a record with a bad cell holds zeros in place of
        // real values.
        if (const auto bad = in.bad()) {
            error =
                rowError(i + 1, app::tr2("неверное значение в столбце ", "bad value in column ") +
                                    std::string(kNames[*bad]));
            return std::nullopt;
        }
        table.entries.push_back(std::move(e));
    }
    return table;
}

}  // namespace zr::eventlog
