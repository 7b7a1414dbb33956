#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::protection {

// What the window knows about the device's password at the moment an operation starts.
struct PasswordContext {
    bool protectionSupported = false;  // the device has protection (by type and firmware)
    std::string passwordField;         // teParole as typed
    std::string currentPassword;       // what the commands send: 8 characters or empty
    std::string passwordFolder;        // where the password files lie; empty: none kept
    std::uint32_t serial = 0;          // names the password files
};

// The protection level after a 20 ms pause; nullopt when no valid answer came.
std::optional<std::uint16_t> readProtectionLevel(link::ModbusLink& link, platform::Clock& clock);
// What the level box cbLevelDefence shows for a level, and whether the set button
// btSetParole is enabled.
inline int levelItem(std::uint16_t level) {
    return level % 3;
}
inline bool setButtonEnabled(std::uint16_t level) {
    return level == 0;
}

// The password to present: a field holding 8 characters wins; otherwise the record file.
// `found` tells whether a usable record file exists.
struct ResolvedPassword {
    bool found = false;
    std::string currentPassword;
};
ResolvedPassword resolvePassword(const PasswordContext& context);

enum class UnlockKind { Settings = 1, CardList = 2 };

struct UnlockResult {
    // -1: the write must not be made (no password, or the device refused it); 0: nothing
    // to unlock; otherwise the level found, and the caller restores protection after its
    // write.
    int outcome = 0;
    std::optional<std::uint16_t> levelRead;  // for the level box, when the level was read
    std::string currentPassword;             // the current password afterwards
    // The device took a password typed in the field, but the password files could not
    // record it.
    bool passwordNotRecorded = false;
    bool failed() const { return outcome < 0; }
    bool mustRestore() const { return outcome > 0; }
};

// Presents the password when the device protects this kind of write: settings writes
// from level 1, card-list writes from level 2. A password taken from the field and
// accepted by the device is recorded in the password files.
UnlockResult unlock(link::ModbusLink& link, platform::Clock& clock, app::Log& log, UnlockKind kind,
                    const PasswordContext& context);

// Locks the device again after an unlocked write (20 ms pause; the answer is not looked
// at).
void restoreProtection(link::ModbusLink& link, platform::Clock& clock);

}  // namespace zr::protection
