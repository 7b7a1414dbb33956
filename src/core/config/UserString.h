#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::config {

// The identifier string of the fuel controllers: 64 bytes of 8-bit text in registers
// 7FBC..7FDB, first character first, zero-filled after the text.
inline constexpr std::uint16_t kRegUserString = 0x7FBC;
inline constexpr std::uint16_t kUserStringRegisters = 32;
inline constexpr std::size_t kUserStringBytes = 64;
inline constexpr std::size_t kUserStringMaxLength = 64;  // characters in teUserString

// The text (UTF-8) in the system code page, cut to 64 characters and zero-filled.
std::array<std::uint8_t, kUserStringBytes> encodeUserString(std::string_view text);
// The text up to the first zero byte or the 64th byte, as UTF-8.
std::string decodeUserString(std::span<const std::uint8_t> bytes);

// The read reports a failed answer with the wording of whoever asked: the configuration
// read ("Register read: ...") or the Read button ("Register read failed: ...").
enum class UserStringReader { Configuration, Button };

// nullopt when no valid answer of the full length came (nothing arriving is not
// reported, a bad answer is).
std::optional<std::string> readUserString(link::ModbusLink& link, app::Log& log,
                                          UserStringReader reader);

struct UserStringWriteResult {
    protection::UnlockResult unlock;
    bool attempted = false;  // the string was sent
    bool written = false;    // and the device took it
};

// The write that follows a configuration write: unlocks for settings and writes the
// string; only an answer that fails the check is reported. The configuration write locks
// the device again afterwards.
UserStringWriteResult writeUserStringWithConfiguration(link::ModbusLink& link,
                                                       platform::Clock& clock, app::Log& log,
                                                       std::string_view text,
                                                       const protection::PasswordContext& password);

// The Write button: refuses an empty field, writes only to fuel controllers, unlocks for
// settings, writes, reports, and locks the device again when it was unlocked.
UserStringWriteResult writeUserString(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                      std::uint8_t typeCode, std::string_view text,
                                      const protection::PasswordContext& password);

}  // namespace zr::config
