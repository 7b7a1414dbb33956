/*
 * Turns decoded log records into the fixed-width text of a log file. The caller first derives an
 * EventLogFormat from the device's type, version and the user's options, then passes that same
 * value with every record. A transaction becomes a row of columns, while an event keeps only the
 * leading columns and is followed by a sentence chosen by its code. A record without a sentence
 * yields no line, so the output may have fewer lines than there are entries.
 */
#include "core/eventlog/EventLogFormat.h"

#include <cstdarg>
#include <cstdio>

#include "core/app/Language.h"
#include "core/config/TextFields.h"
#include "core/link/DeviceType.h"
#include "core/platform/Clock.h"

namespace zr::eventlog {

using app::tr2;

namespace {

constexpr std::size_t kSeparatorWidth = 126;
constexpr std::size_t kNamesSeparatorWidth = 30;

// Formats into a 512-byte buffer, so anything past 511 bytes is cut off. The format is chosen at
// run time, so the Russian and English variants of a message must take the same arguments in the
// same order and of the same types.
std::string printed(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The version text when there is one, else the short form of the line.
std::string withVersion(const std::string& version, const char* ruLong, const char* enLong,
                        const char* ruShort, const char* enShort) {
    if (version.empty()) return tr2(ruShort, enShort);
    return printed(tr2(ruLong, enLong), version.c_str());
}

// The cast matches the %d in the formats; a value above 2147483647 would come out negative. In "%
// d" the space is a flag that puts a blank before a non-negative number, so 12 gives "write  12
// cards" with two blanks.
std::string withValue(const char* ru, const char* en, std::uint32_t value) {
    return printed(tr2(ru, en), static_cast<int>(value));
}

// Fixed-point numbers with "." whatever the C locale says (the window's toolkit sets it
// from the user's environment, where it may well be a comma).
std::string fixed(double value, int decimals) {
    return config::fixedText(value, decimals);
}

// " 0001:  05.03.2024  08:15:00   55.00000   37.60000    f0        1"
std::string prefix(const EventLogEntry& e) {
    const EventLogRecord& r = e.record;
    // The temporaries behind the c_str() calls live until the return expression is complete, and
    // printed copies the text into its own string before that. A raw latitude of 66000000 is
    // 66000000 / 1200000 = 55 degrees, shown as 55.00000 in a nine-character column.
    return printed(" %04d:  %s  %9s  %9s    %02x      %3d", e.entry,
                   eventLogTimeText(r.time).c_str(), fixed(degrees(r.latitude), 5).c_str(),
                   fixed(degrees(r.longitude), 5).c_str(), r.address, r.packet);
}

// The column widths are minimums: an ID longer than 12 digits is printed whole and pushes the rest
// of the row to the right. With hexIds an ID of 255 appears as ff, and 12300 ml appears as 12.3 in
// the litres column.
std::string transactionLine(const EventLogEntry& e, const EventLogFormat& f) {
    const EventLogRecord& r = e.record;
    // The IDs are unsigned: a card number with its top bit set is printed as it is, not
    // as a negative number.
    std::string line =
        printed(f.hexIds ? "%s     %12llx    %12llx    %3d    %6s   %5d"
                         : "%s     %12llu    %12llu    %3d    %6s   %5d",
                prefix(e).c_str(), static_cast<unsigned long long>(r.fuellerId),
                static_cast<unsigned long long>(r.driverId), static_cast<int>(r.parameter),
                fixed(r.litres(), 1).c_str(), r.status);
    // For a 40-byte record both names are empty, so just the spacing is added.
    if (f.surnameMode) line += "    " + fuellerNameOf(r) + "     " + driverNameOf(r);
    return line + "\r\n";
}

}  // namespace

EventLogFormat eventLogFormat(std::uint8_t type, int version, bool surnameMode,
                              bool oldFormatChecked) {
    // These thresholds are higher than those for the version text, so the two flags can differ:
    // type 0x40 at version 120 has versionedDevice set but keeps decimal IDs even when the old
    // format is ticked.
    const bool oldFormatApplies =
        (type == link::kTypeDuzi && version >= 124) || (type == link::kTypeDoze && version >= 130);
    return {recordsCarryVersion(type, version), surnameMode, oldFormatChecked && oldFormatApplies};
}

std::string eventLogTimeText(std::uint32_t time) {
    return platform::civilTimeText(time, "%d.%m.%Y  %H:%M:%S");
}

std::string eventLogHeader(bool surnameMode) {
    std::string header = tr2(
        "Запись     Дата    Bремя,GMT    Широта     Долгота  Адрес  № пакета  Id_заправщика     "
        "Id_водителя   T,сек  Отпущено,л  Статус",
        "Entry      Date    Time,GMT    Latitude    Longitude Address Packet No  Fueller ID      "
        "    Driver ID     T,sec  Fuel,L      Status");
    if (surnameMode) header += tr2(" Заправшик  Водитель", " Fueller    Driver");
    return header + "\r\n" + eventLogSeparator(surnameMode);
}

std::string eventLogSeparator(bool surnameMode) {
    // The rule is 126 characters long, or 126 + 30 = 156 when the names columns are present.
    return std::string(kSeparatorWidth + (surnameMode ? kNamesSeparatorWidth : 0), '=') + "\r\n";
}

std::string shownVersionText(const EventLogRecord& r, const EventLogFormat& f) {
    if (!r.event) return {};
    // A long record alone does not prove that a power-on event holds a version, since surname mode
    // also makes records long and uses the same bytes for names. Code 0 therefore depends on the
    // device, while code 7 needs just the long record. An empty result makes eventDescription pick
    // the short wording.
    if ((r.eventCode == 0 && f.versionedDevice) || (r.eventCode == 7 && r.longRecord))
        return versionTextOf(r);
    return {};
}

std::optional<std::string> eventDescription(const EventLogRecord& r, const EventLogFormat& f) {
    if (!r.event) return std::nullopt;
    const std::string version = shownVersionText(r, f);
    switch (r.eventCode) {
        case 0:
            return withVersion(version, "+++ включение питания  +++ Версия: %s",
                               "+++ power on +++ Version: %s", "+++ включение питания  +++",
                               "+++ power on +++");
        case 1:
            return tr2("--- отключение питания ---", "--- power off ---");
        case 4:
            return withValue("--> запись % d карт в прибор", "--> write % d cards to device",
                             r.parameter);
        case 5:
            return tr2("!!! стирание журнала !!!", "!!! log erase !!!");
        case 6:
            return tr2("!!! изменение конфигурации !!!", "!!! configuration changed !!!");
        case 7:
            // "Bерсия" with a Latin B, as the device's users have always seen it.
            return withVersion(version, "### обновление прошивки  - Bерсия: %s",
                               "### firmware update - Version: %s", "### обновление прошивки ",
                               "### firmware update");
        case 8:
            // Four hex digits are a minimum: 0x1F prints as 001f, and a value above 0xFFFF prints
            // in full.
            return printed(tr2("!!! технологич. информ. = %04x", "!!! technical info = %04x"),
                           r.parameter);
        case 9:
            return withValue("<-> изменение карт в приборе (стало %d карт)",
                             "<-> cards changed in device (now %d cards)", r.parameter);
        case 10:
            return withValue("!!! установка защиты в приборе (уровень - %d)",
                             "!!! protection set in device (level - %d)", r.parameter);
        case 11:
            return tr2("!!! сброс защиты в приборе", "!!! protection reset in device");
        case 12:
            return tr2("!!! сброс защиты в приборе хэшем",
                       "!!! protection reset in device by hash");
        case 13:
            return tr2("!!! изменение идентификатора прибора", "!!! device identifier changed");
        default:
            return std::nullopt;
    }
}

std::optional<std::string> eventLogLine(const EventLogEntry& e, const EventLogFormat& f) {
    if (!e.record.event) return transactionLine(e, f);
    const auto description = eventDescription(e.record, f);
    // Passes the missing text on as a missing line, so the caller skips the record instead of
    // writing bare columns.
    if (!description) return std::nullopt;
    return prefix(e) + "    " + *description + "\r\n";
}

}  // namespace zr::eventlog
