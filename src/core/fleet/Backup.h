#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardTransfer.h"
#include "core/fleet/BackupManifest.h"
#include "core/fleet/DeviceContents.h"
#include "core/fleet/DeviceReading.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::fleet {

// The folder of a device's backup: its type code and its serial number in eight digits,
// "63-00123456".
std::string backupFolderName(const link::DeviceIdentity& device);

struct BackupInput {
    std::filesystem::path root;  // the device's folder is made inside it
    int speedIndex = 1;
    // Where the device is reached, for the manifest.
    std::string port;
    std::uint8_t address = 0;
    int baud = 19200;
    std::string frameFormat = "8N1";
    std::string program;  // "zrctl 1.4.0"
    bool eventLog = true;  // fuel controllers: the event log as text file and table
    // The password of a protected device is kept (readable by its owner only) only when
    // asked; it is checked with the device before it is written.
    bool withPasswords = false;
    protection::PasswordContext password;
};

struct BackupResult {
    std::filesystem::path folder;  // empty when none was made
    bool complete = false;
    std::vector<Part> missing;
    std::vector<BackupFileEntry> files;
    std::string error;  // why there is no backup at all
    DeviceContents contents;
};

// Saves everything a backup keeps of the identified device into its folder under
// `root`: the configuration, the identifier string, the protection level, the card list
// in the family's card list file, a fuel controller's event log, and the manifest with
// every file's check sum. Every file is written atomically. The manifest is written
// first saying the backup is not complete, and says complete only once every part is
// in; a part that fails is named in it. Files of an earlier backup of the device that
// this one did not write are removed, so that the folder holds what its manifest lists.
// An earlier whole backup is moved aside ("63-00123456.previous") while the new one is
// made, removed once the new one is whole, and kept (logged) when it is not; when the new
// one cannot even begin, it is put back.
BackupResult backUpDevice(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                          cards::TransferProgress& progress, const IdentifiedDevice& device,
                          const BackupInput& input);

// A backup folder read back: every file the manifest lists is checked against its check
// sum before anything is taken from it.
struct LoadedBackup {
    std::filesystem::path folder;
    BackupManifest manifest;
    DeviceContents contents;
    std::optional<std::string> password;  // when the backup kept one
    bool has(Part part) const;            // the backup holds this part
};
std::optional<LoadedBackup> loadBackup(const std::filesystem::path& folder, std::string& error);

// Why a backup cannot be taken at all: it was never finished (its first manifest, which
// lists nothing, is all there is). A backup that names what it misses can be compared.
std::optional<std::string> unfinishedBackup(const LoadedBackup& backup);

// Why a backup cannot be written back: it was never finished, or a part a restore writes
// is missing from it (the event log and a password are never written, so their absence
// does not count).
std::optional<std::string> restoreBlocker(const LoadedBackup& backup);

// The backup of this device that `chosen` stands for: `chosen` itself when it is a backup
// folder, else the device's folder inside it (type and serial), when there is one.
std::optional<std::filesystem::path> backupFolderFor(const std::filesystem::path& chosen,
                                                     const link::DeviceIdentity& device);

// Whether a folder holds a backup (a manifest).
bool isBackupFolder(const std::filesystem::path& folder);
// The backup folders directly inside `root`, sorted by name.
std::vector<std::filesystem::path> backupFoldersIn(const std::filesystem::path& root);

}  // namespace zr::fleet
