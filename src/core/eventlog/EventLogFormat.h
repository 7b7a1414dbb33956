#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/eventlog/EventLogRecord.h"

namespace zr::eventlog {

// How the log of one device is written as text.
struct EventLogFormat {
    bool versionedDevice = false;  // power-on events carry the firmware version
    bool surnameMode = false;      // the names columns
    bool hexIds = false;           // card IDs in hexadecimal: the old fuel-controller format
};

// The old fuel-controller format ("Старый формат VRFC" ticked) changes the IDs only on
// type 0x40 from version 1.24 and type 0x35 from 1.30.
EventLogFormat eventLogFormat(std::uint8_t typeCode, int firmwareVersion, bool surnameMode,
                              bool oldFormatChecked);

// "dd.mm.yyyy  hh:mm:ss", UTC.
std::string eventLogTimeText(std::uint32_t time);

// The column titles and the separator under them, each ending in CR LF, in the current
// language.
std::string eventLogHeader(bool surnameMode);
std::string eventLogSeparator(bool surnameMode);

// What an event record says, in the current language, without the entry's columns in
// front of it or the line end: "+++ power on +++ Version: DOZE-1.31". Nullopt for a
// transaction and for an event code that has no text (2 and 3, and codes the program
// does not know).
std::optional<std::string> eventDescription(const EventLogRecord& record,
                                            const EventLogFormat& format);

// The version text an event line shows, or empty when it shows none.
std::string shownVersionText(const EventLogRecord& record, const EventLogFormat& format);

// The record's line in the file, CR LF at its end; nullopt when the record has none.
std::optional<std::string> eventLogLine(const EventLogEntry& entry, const EventLogFormat& format);

}  // namespace zr::eventlog
