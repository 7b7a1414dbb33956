#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zr::protection {

using std::chrono::milliseconds;

// The protection commands: the start register selects the command.
inline constexpr std::uint16_t kRegProtectionLevel =
    0x0050;  // read: level; write 5: present password
inline constexpr std::uint16_t kRegSetProtection = 0x0052;      // write 5: level and password
inline constexpr std::uint16_t kRegRequestKey = 0x0054;         // read 16: the request key
inline constexpr std::uint16_t kRegRemoveByPassword = 0x0056;   // write 4: the password
inline constexpr std::uint16_t kRegRemoveByResponse = 0x0058;   // write 16: the response key
inline constexpr std::uint16_t kRegRestoreProtection = 0x005A;  // write 1: 0

inline constexpr std::uint16_t kPresentRegisters = 5;
inline constexpr std::uint16_t kSetRegisters = 5;
inline constexpr std::uint16_t kKeyRegisters = 16;
inline constexpr std::uint16_t kRemoveRegisters = 4;

inline constexpr std::size_t kPasswordLength = 8;
inline constexpr std::size_t kKeyLength = 32;

// How long each command waits for its answer.
inline constexpr milliseconds kLevelReadTimeout{200};
inline constexpr milliseconds kPresentTimeout{400};
inline constexpr milliseconds kSetTimeout{800};
inline constexpr milliseconds kRequestKeyTimeout{100};
inline constexpr milliseconds kRemoveTimeout{800};
inline constexpr milliseconds kResponseKeyTimeout{400};
inline constexpr milliseconds kRestoreTimeout{50};

// The data of the commands, in frame order; the device side decodes with the same
// functions. Passwords and keys are 8-bit texts, cut or zero-filled to their length.

// Present password: the 8 characters, then a 16-bit flag (0), low byte first.
std::array<std::uint8_t, 10> encodePresentPassword(std::string_view password);
// Set protection: the level as a 16-bit value low byte first, then the 8 characters.
std::array<std::uint8_t, 10> encodeSetProtection(std::uint16_t level, std::string_view password);
// Remove with password: the 8 characters.
std::array<std::uint8_t, 8> encodeRemovePassword(std::string_view password);
// Request and response keys: the first 32 characters, zero-filled.
std::array<std::uint8_t, 32> encodeKey(std::string_view key);

struct SetProtectionData {
    std::uint16_t level = 0;
    std::string password;
};
std::optional<SetProtectionData> decodeSetProtection(std::span<const std::uint8_t> data);
// The password at the start of a present or remove command (8 bytes as they came).
std::optional<std::string> decodePassword(std::span<const std::uint8_t> data);
// A key: up to its first zero byte, at most 32 characters.
std::string decodeKey(std::span<const std::uint8_t> data);

}  // namespace zr::protection
