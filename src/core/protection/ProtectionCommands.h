#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::protection {

// The commands of the Protection page. Each checks its input, sends one command and
// reports the outcome in the log; what the page must show afterwards comes back in the
// result.

enum class CommandOutcome {
    Done,        // the device took the command
    Refused,     // an answer came that failed the check: the device said no
    NoAnswer,    // nothing came back; not reported
    NotAllowed,  // the input or the device state did not allow the command; nothing sent
};

struct ProtectionCommandResult {
    CommandOutcome outcome = CommandOutcome::NotAllowed;
    std::optional<int> levelItem;          // the level box's new entry, when it changes
    std::optional<bool> setButtonEnabled;  // btSetParole's new state, when it changes
    std::string requestKey;                // the request key read
    // Set protection was done, but its password could not be recorded in the password
    // files (the device is changed all the same).
    bool passwordNotRecorded = false;
    bool done() const { return outcome == CommandOutcome::Done; }
};

// Set protection: level entry 1 or 2 with the current password. Done records the
// password in the password files and disables the set button.
struct SetProtectionInput {
    int levelItem = 0;
    std::string currentPassword;
    std::string passwordFolder;
    std::uint32_t serial = 0;
};
ProtectionCommandResult setProtection(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                      const SetProtectionInput& input);

// Remove protection with the current password, after reading the level.
ProtectionCommandResult removeProtection(link::ModbusLink& link, platform::Clock& clock,
                                         app::Log& log, std::string_view passwordField,
                                         std::string_view currentPassword);

// Read the request key to send to the maker's support; `levelItem` is the level box's
// entry. A failed or short answer changes nothing and says nothing.
ProtectionCommandResult readRequestKey(link::ModbusLink& link, app::Log& log, int levelItem);

// Remove protection with the response key the support sent back.
ProtectionCommandResult removeWithResponseKey(link::ModbusLink& link, app::Log& log, int levelItem,
                                              std::string_view responseKey);

}  // namespace zr::protection
