#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/Paths.h"

namespace zr::protection {

// Every password set on a device is recorded in the password folder, in a sub-folder
// named after the device's serial number: the record file "<serial>pass.txt", which is
// read back when a protected device must be unlocked, and a dated copy
// "<serial>_YYmmdd-hhmmsspass.txt" beside it. Each holds exactly the 8 password
// characters, no line end. They are created readable by their owner only.

using platform::pathFromUtf8;
using platform::utf8Of;

std::filesystem::path recordFilePath(std::string_view folder, std::uint32_t serial);
// `stamp`: the local time as "YYmmdd-hhmmss".
std::filesystem::path datedCopyPath(std::string_view folder, std::uint32_t serial,
                                    std::string_view stamp);
// "YYmmdd-hhmmss" of a wall-clock time in the local time zone.
std::string localStamp(platform::WallTime time);

// The recorded password: only a record file of exactly 8 bytes counts; nullopt when the
// folder is not set or the file is missing, unreadable or of another length.
std::optional<std::string> readRecordFile(std::string_view folder, std::uint32_t serial);

enum class PasswordRecord {
    Recorded,
    NoFolder,  // no folder is set, or nothing is there: no record is kept
    Failed,    // the record file could not be written (the folder is a file, ...)
};

// Writes the record file and the dated copy (local time `now`). Nothing happens when the
// folder is not set or does not exist. A record file that cannot be written is reported
// with "error--1"; the caller says what that means for its command. A dated copy that
// cannot be written is not reported.
PasswordRecord savePasswordFiles(std::string_view folder, std::uint32_t serial,
                                 std::string_view password, platform::WallTime now, app::Log& log);

}  // namespace zr::protection
