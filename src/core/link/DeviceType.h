#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zr::link {

// Type codes of register 0012 (its low byte).
inline constexpr std::uint8_t kTypeVaza = 52;
inline constexpr std::uint8_t kTypeDoze = 53;
inline constexpr std::uint8_t kTypeZova = 63;
inline constexpr std::uint8_t kTypeDuzi = 64;
inline constexpr std::uint8_t kTypeTagReader = 71;
inline constexpr std::uint8_t kTypeVivo = 72;
inline constexpr std::uint8_t kTypeAngleSensor = 42;  // has its own program; never served

// Capability bits (the high byte of register 0012).
inline constexpr std::uint8_t kCapEmMarine = 0x01;
inline constexpr std::uint8_t kCapNfc = 0x02;
inline constexpr std::uint8_t kCapWiegand = 0x04;

enum class Family { None, CardReader, FuelController, TagReader };

// 52, 53, 63, 64, 71 and 72 are served; everything else is not.
bool isServedType(std::uint8_t code);
Family familyOf(std::uint8_t code);
// "VAZA", "DOZE", "ZOVA", "DUZI", "VIVO"; the tag reader's images carry "ZOVA". Empty
// for other codes.
std::string_view versionPrefix(std::uint8_t code);

// The family's panel title in the current language, without suffixes.
std::string familyTitle(std::uint8_t code);
// The title with the capability suffixes: " (EM+NFC)", " (EM)" or " (NFC)", then
// " + Wiegand". The tag reader gets none.
std::string typeTitle(std::uint8_t code, std::uint8_t caps);

// The serial number as the panel shows it: decimal, or "??????" above 8499999.
std::string serialText(std::uint32_t serial);

// The version text from its 10 register bytes: up to the first zero byte, at most 10
// characters, Windows-1251 turned into UTF-8.
std::string versionTextFromBytes(std::span<const std::uint8_t> bytes);
// major x 100 + minor, read from the 5th character on as "-%d.%d"; 0 unless both
// numbers are there. "VAZA-2.14" gives 214.
int parseFirmwareVersion(std::string_view versionText);

// What identification and the first reads of the connection learn about a device.
struct DeviceIdentity {
    std::uint8_t typeCode = 0;
    std::uint8_t caps = 0;
    std::uint32_t serial = 0;
    std::string versionText;
    int firmwareVersion = 0;
};

}  // namespace zr::link
