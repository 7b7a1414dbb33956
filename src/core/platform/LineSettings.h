#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zr::platform {

enum class Parity { None, Odd, Even };

// The four frame formats, in the order of the format list.
enum class FrameFormat { N1 = 0, N2 = 1, O1 = 2, E1 = 3 };

struct LineSettings {
    int baud = 19200;
    FrameFormat format = FrameFormat::N1;

    Parity parity() const;
    int stopBits() const;
    // Start bit + 8 data bits + parity + stop bits: the time of one character on the wire.
    int bitsPerCharacter() const;
    // How long `bytes` characters take on the wire at this speed and format, rounded up to
    // the next microsecond.
    std::chrono::microseconds wireTime(std::size_t bytes) const;
    bool operator==(const LineSettings&) const = default;
};

inline constexpr int kSpeedCount = 5;
inline constexpr int kFormatCount = 4;

// The speed list: 9600, 19200, 38400, 57600, 115200; the index is taken modulo 5.
int speedFromIndex(int index);
// The index of a speed in the list, or nullopt for a speed the list does not hold.
std::optional<int> speedIndexOf(int baud);
// The format at a list position, taken modulo 4.
FrameFormat formatFromIndex(int index);

// "8N1", "8N2", "8O1", "8E1" (case-insensitive, "8-N-1" too).
std::optional<FrameFormat> parseFrameFormat(std::string_view text);
std::string frameFormatName(FrameFormat format);  // "8N1" ...

}  // namespace zr::platform
