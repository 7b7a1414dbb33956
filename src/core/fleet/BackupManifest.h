#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/DeviceType.h"

namespace zr::fleet {

// One file of a backup folder and the SHA-256 of its bytes.
struct BackupFileEntry {
    std::string name;    // a plain file name inside the folder
    std::string sha256;  // 64 lowercase hexadecimal digits
    std::uint64_t bytes = 0;
    bool operator==(const BackupFileEntry&) const = default;
};

// "manifest.json" of a backup folder: when and by what the backup was made, where the
// device was reached, who the device is, and every file with its check sum. A backup
// that did not end well says so: `complete` is false from the moment the folder is first
// written until the last file is in, and `missing` names the parts that could not be
// read or written.
struct BackupManifest {
    static constexpr int kFormatVersion = 1;
    int formatVersion = kFormatVersion;
    bool complete = false;
    std::string created;  // ISO 8601 UTC: "2025-03-05T08:15:00Z"
    std::string program;  // "zrctl 1.4.0"
    // Where the device answered.
    std::string port;
    std::uint8_t address = 0;
    int baud = 19200;
    std::string frameFormat = "8N1";
    link::DeviceIdentity device;
    std::optional<bool> surnameMode;  // the card list's records carry names
    std::vector<BackupFileEntry> files;
    std::vector<std::string> missing;  // part names: "cards", "event_log" ...

    bool operator==(const BackupManifest&) const = default;
    const BackupFileEntry* file(std::string_view name) const;
};

inline constexpr const char* kManifestFileName = "manifest.json";

std::string writeManifest(const BackupManifest& manifest);
// nullopt with `error` set (in the language of the run) for what is not a manifest of
// this format: not JSON, a key missing or of the wrong kind, a file name that is not a
// plain name inside the folder, a check sum that is not one.
std::optional<BackupManifest> readManifest(std::string_view text, std::string& error);

// Whether a name from a manifest or a profile may name a file inside its folder: not
// empty, no folder separators, not "." or "..", no drive letter or colon, no control
// characters.
bool isPlainFileName(std::string_view name);

}  // namespace zr::fleet
