#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/firmware/CompileTime.h"
#include "core/link/ModbusFrame.h"

namespace zr::firmware {

// The ".eraw" image file, all integers little-endian:
//   0  length word: bits 0..30 the file length, bit 31 set when a compile-date block follows
//   4  checksum (imageChecksum)
//   6  length V of the version text, then V bytes of 8-bit text ("ZOVA-02.13")
//      with bit 31: 2 bytes length D, then D bytes of compile-date text
//   then the payload, sent to the device unchanged.

inline constexpr std::size_t kMaxPayload = 1048576;
inline constexpr std::uint32_t kCompileDateFlag = 0x80000000u;
inline constexpr std::size_t kImageFixedHeader = 8;
// No file longer than this can be accepted: the longest texts and the largest payload.
inline constexpr std::size_t kMaxImageFile = kImageFixedHeader + 0xFFFF + 2 + 0xFFFF + kMaxPayload;

// The 16-bit ones'-complement sum (end-around carry, no final inversion) of the first
// (file length mod 65536) bytes, taken as little-endian words with the checksum field at
// offsets 4..5 counted as zero; an odd last byte counts as a low byte.
std::uint16_t imageChecksum(std::span<const std::uint8_t> file);

// Builds an image file: version and date texts in the 8-bit code page; with a date text
// the compile-date block is written and bit 31 set. Texts longer than 65535 bytes are cut.
link::Bytes buildImageFile(std::string_view version, std::optional<std::string_view> date,
                           std::span<const std::uint8_t> payload);

// The device an image must fit: the type code read at identification and the serial number.
struct ImageTarget {
    std::uint8_t typeCode = 0;
    std::uint32_t serial = 0;
};

// An image that passed every check: what flashing sends.
struct SelectedImage {
    std::string versionText;  // as the version field shows it
    std::optional<CompileTime> compileTime;
    link::Bytes payload;
};

// What checking a file decided, and what the firmware page shows for it.
struct ImageCheck {
    bool accepted = false;
    // The version field: the version text, or "?????" for an image of another type.
    // nullopt when the file was refused before its version text was read (field unchanged).
    std::optional<std::string> versionField;
    // The compile-date field when its caption and field are shown; nullopt hides them.
    std::optional<std::string> dateField;
    // The first red line that refused the file, empty when none did (an image of
    // another type is refused without one).
    std::string refusal;
    std::size_t payloadLength = 0;  // once the payload was found
    std::optional<SelectedImage> image;
};

// Checks a whole file for the device, in order: length, checksum, version text, type,
// minimum versions, compile date, payload size. Logs its own lines.
ImageCheck parseImage(std::span<const std::uint8_t> file, const ImageTarget& target, app::Log& log);

// The shape of a file, for reading it without a device at hand (the reference update
// server): nullopt unless the length word matches and the texts lie within the file.
struct ImageLayout {
    std::string version;  // 8-bit, up to the first zero byte
    std::optional<std::string> date;
    std::size_t payloadOffset = 0;
};
std::optional<ImageLayout> readImageLayout(std::span<const std::uint8_t> file);

}  // namespace zr::firmware
