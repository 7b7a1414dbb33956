#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardTransfer.h"
#include "core/fleet/Backup.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/DeviceReading.h"
#include "core/fleet/Profile.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::fleet {

// What a restore or a provisioning writes: everything a backup holds, or what a profile
// names. Either way a device keeps its own address, speed and format unless a profile
// names them.
struct WriteSource {
    enum class Kind { Backup, Profile };
    Kind kind = Kind::Profile;
    std::optional<BlockFamily> family;  // nullopt: any device with a configuration block
    std::optional<link::DeviceIdentity> backedUp;  // the device a backup was made of
    std::optional<config::DeviceConfig> block;     // a backup's whole block
    std::vector<std::string> assignments;          // a profile's fields
    std::optional<std::string> identifier;
    std::optional<std::uint16_t> protectionLevel;
    std::optional<bool> surnameMode;
    std::optional<cards::CardList> cards;
    // A profile's card list file, read for each device in the device's number form.
    std::optional<std::string> cardFileName;
    std::optional<std::string> cardFileBytes;
    std::optional<std::string> password;  // a backup's kept password
};

WriteSource sourceOfBackup(const LoadedBackup& backup);
// Reads the profile's card list file (a path relative to `profileFolder` unless it is
// absolute); nullopt with `error` set when it cannot be read.
std::optional<WriteSource> sourceOfProfile(const Profile& profile,
                                           const std::filesystem::path& profileFolder,
                                           std::string& error);

struct WriteInput {
    int speedIndex = 1;
    bool dryRun = false;
    // The password given (the field) and the password folder; the device's serial is put
    // in for each device.
    protection::PasswordContext password;
};

enum class WriteOutcome {
    Verified,   // written, read back and found as meant
    Unchanged,  // the device held it all already (read back and found so)
    Differs,    // written, but read back otherwise: `remaining` names what
    Failed,     // a step could not be made: `message` says which
    Skipped,    // the source does not fit the device: `message` says why
    DryRun,     // nothing written: `planned` is what would change
};
const char* outcomeName(WriteOutcome outcome);  // "verified", "unchanged", ... "dry_run"
std::string outcomeText(WriteOutcome outcome);  // in the language of the run

struct WriteReport {
    WriteOutcome outcome = WriteOutcome::Failed;
    std::vector<Part> written;
    ContentDifferences planned;    // from what the device held to what is meant
    ContentDifferences remaining;  // from what is meant to what the device holds after
    std::string message;
};

// Writes what the source holds to the identified device at the link's address through
// the operations the window uses (the configuration write with its own read-back check,
// the identifier string, the card list, protection unlocked with the password and put
// back), only the parts that differ, then reads back everything meant and compares.
WriteReport writeAndVerify(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                           cards::TransferProgress& progress, const IdentifiedDevice& device,
                           const WriteSource& source, const WriteInput& input);

}  // namespace zr::fleet
