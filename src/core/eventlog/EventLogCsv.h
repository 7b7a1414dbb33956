#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/eventlog/EventLogFormat.h"
#include "core/eventlog/EventLogRecord.h"

namespace zr::eventlog {

// The event log as a table for spreadsheets: UTF-8, comma-separated, CR LF, one row per
// record after a header row of English column names:
//   entry       the record's place in the log, 1..1024
//   time        ISO 8601 in UTC, "2024-03-05T08:15:00Z"
//   kind        "transaction" or "event"
//   event_code  the event's code; event the event's text in the current language
//   fuel_l      litres with three decimals; t_sec the transaction's T in seconds
//   event_value the event's value (bytes 6..9)
//   fueller_id, driver_id   decimal card IDs (events carry no fueller ID)
//   fueller_name, driver_name   with names kept in the device
//   latitude, longitude     degrees with seven decimals
//   address, packet, status decimal; version the firmware version an event carries
// A text cell that a spreadsheet would take for a formula (one starting with = + - @, a
// tab or a CR) is written after an apostrophe, which the reader drops again.
std::string writeEventLogCsv(const std::vector<EventLogEntry>& entries,
                             const EventLogFormat& format);

// What a log file read back gives: the records, and how to show them.
struct EventLogTable {
    std::vector<EventLogEntry> entries;
    EventLogFormat format;
};

// Reads a file written by writeEventLogCsv (columns in any order, others ignored, a byte
// order mark allowed). nullopt with `error` set (in the current language, naming the
// line) when a column is missing or a cell holds what its column cannot.
std::optional<EventLogTable> readEventLogCsv(std::string_view text, std::string& error);

}  // namespace zr::eventlog
