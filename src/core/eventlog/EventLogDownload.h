#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardTransfer.h"
#include "core/eventlog/EventLogFormat.h"
#include "core/eventlog/EventLogRecord.h"
#include "core/link/ModbusLink.h"

namespace zr::eventlog {

inline constexpr const char* kEventLogFileName = "LogList.txt";
// The window keeps the records of its last download beside the text file, as a table the
// log viewer opens again.
inline constexpr const char* kEventLogTableFileName = "LogList.csv";

// What the download needs to know of the device and the window.
struct ReadLogInput {
    std::uint8_t typeCode = 0;
    int firmwareVersion = 0;
    bool surnameMode = false;       // the card list's surname mode: 64-byte records
    bool oldFormatChecked = false;  // "Старый формат VRFC" on the settings page
    int speedIndex = 0;             // the answer wait follows the port's speed
    // The record size follows the firmware version: without it the size is not known,
    // and nothing is asked (records of the wrong size are all refused).
    bool versionRead = false;
};

struct EventLogRead {
    EventLogFormat format;
    std::size_t recordBytes = 0;         // 0: not known, nothing was asked
    std::vector<EventLogEntry> entries;  // every valid record, in record order
    std::size_t recordsAsked = 0;        // records whose request went out
    std::size_t emptySlots = 0;          // never written, or erased
    // Records whose own checksum is wrong: the device keeps them so, and asking again
    // cannot mend them. Left out of the file, named by their entry numbers.
    std::vector<int> badChecksumEntries;
    // Slots whose record never came: refused by the device, spoilt on the line three
    // times, or not asked because the device went silent or the program ended.
    std::size_t unreadSlots = 0;
    // Every slot was read (a record, an empty slot or one with a bad checksum).
    bool complete = false;
};

// Reads all 1024 records, one request each. A record that gets no answer at all ends
// the download with "Ошибка передачи" / "Transfer error". An answer that fails the frame
// check is asked for twice more (a spoilt frame is the line's fault, not the record's).
// A record still spoilt then, or refused with an exception answer, is counted as unread.
// Without the firmware version (`versionRead`) the record size is not known: nothing is
// asked, and the log says why.
EventLogRead downloadEventLog(link::ModbusLink& link, app::Log& log,
                              cards::TransferProgress& progress, const ReadLogInput& input);

// The text file of a download: the header, a line per record that has one, the
// separator; in the current language, Windows-1251, CR LF. `lines` gets the number of
// record lines.
std::string eventLogFileBytes(const EventLogRead& read, std::size_t* lines = nullptr);

enum class SaveLogOutcome {
    Saved,       // every slot was read: the whole log is in the file
    Incomplete,  // some records could not be read: the file holds the others
    NotWritten,  // the file could not be made; nothing was read when it was known before
    NotRead,     // the record size is not known: nothing was read, no file was made
};

struct SaveLogResult {
    SaveLogOutcome outcome = SaveLogOutcome::NotWritten;
    EventLogRead read;
    std::size_t lines = 0;  // record lines in the file
};

// The "save log" command: the whole log into a text file (written to a temporary file
// and renamed once the download ends, so that no half-written file is ever left).
// Reports as it goes, naming the file by its full path: the file it writes, a transfer
// error, and at the end that the file was saved, or in red that it is incomplete with
// the numbers of records read and not read, or that it could not be written. Records
// with a bad checksum of their own are named in that last line.
SaveLogResult saveEventLog(link::ModbusLink& link, app::Log& log, cards::TransferProgress& progress,
                           const ReadLogInput& input, const std::filesystem::path& file);

// The last line of a download into `file` (full path), and whether it is an error: the
// file saved, or incomplete with the counts; the records with a bad checksum named.
struct SaveLogSummary {
    std::string text;
    bool error = false;
};
SaveLogSummary saveLogSummary(const EventLogRead& read, const std::string& file);

}  // namespace zr::eventlog
