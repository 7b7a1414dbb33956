#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardTransfer.h"
#include "core/link/ModbusLink.h"
#include "core/eventlog/EventLogFormat.h"
#include "core/eventlog/EventLogRecord.h"

namespace zr::eventlog {

inline constexpr const char* kEventLogFileName = "LogList.txt";

// What the download needs to know of the device and the window.
struct ReadLogInput {
    std::uint8_t typeCode = 0;
    int firmwareVersion = 0;
    bool surnameMode = false;       // the card list's surname mode: 64-byte records
    bool oldFormatChecked = false;  // "Старый формат VRFC" on the settings page
    int speedIndex = 0;             // the answer wait follows the port's speed
};

struct EventLogRead {
    EventLogFormat format;
    std::size_t recordBytes = 0;
    std::vector<EventLogEntry> entries;  // every valid record, in record order
    std::size_t recordsAsked = 0;        // records whose request went out
    // Every record was asked for and answered; false when the device went silent or the
    // program ended first.
    bool complete = false;
};

// Reads all 1024 records, one request each. A record that gets no answer at all ends
// the download with "Ошибка передачи" / "Transfer error". An answer that fails the frame
// check is asked for twice more (a spoilt frame is the line's fault, not the record's);
// answers that still fail, exception answers, empty records and records with a bad CRC
// are left out silently.
EventLogRead downloadEventLog(link::ModbusLink& link, app::Log& log,
                              cards::TransferProgress& progress, const ReadLogInput& input);

// The text file of a download: the header, a line per record that has one, the
// separator; in the current language, Windows-1251, CR LF. `lines` gets the number of
// record lines.
std::string eventLogFileBytes(const EventLogRead& read, std::size_t* lines = nullptr);

enum class SaveLogOutcome {
    Saved,       // the whole log is in the file
    Incomplete,  // the device went silent: the file holds the records read until then
    NotWritten,  // the file could not be made; nothing was read when it was known before
};

struct SaveLogResult {
    SaveLogOutcome outcome = SaveLogOutcome::NotWritten;
    EventLogRead read;
    std::size_t lines = 0;  // record lines in the file
};

// The "save log" command: the whole log into a text file (written to a temporary file
// and renamed once the download ends, so that no half-written file is ever left).
// Reports as it goes: the file it writes, a transfer error, and at the end that the file
// was saved, or in red that it is incomplete with the number of records it holds, or
// that it could not be written.
SaveLogResult saveEventLog(link::ModbusLink& link, app::Log& log, cards::TransferProgress& progress,
                           const ReadLogInput& input, const std::filesystem::path& file);

}  // namespace zr::eventlog
