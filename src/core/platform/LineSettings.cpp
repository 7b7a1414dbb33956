/*
 * Works out what a serial line's speed and frame format mean in bits and time, and converts both
 * to and from list positions and text. The wire time rests on the bits per character, which rest
 * on parity and stop bits, so a new format has to be added to those first. List positions wrap
 * round, while an unknown speed or format text gives nullopt.
 */
#include "core/platform/LineSettings.h"

#include <array>
#include <cctype>

namespace zr::platform {

namespace {
constexpr std::array<int, kSpeedCount> kSpeeds{9600, 19200, 38400, 57600, 115200};

// The % operator keeps the sign of its left side, so a negative rest is moved up: with a count of
// 5, -1 gives 4 and 7 gives 2.
int wrap(int index, int count) {
    const int r = index % count;
    return r < 0 ? r + count : r;
}
}  // namespace

Parity LineSettings::parity() const {
    switch (format) {
        case FrameFormat::O1: return Parity::Odd;
        case FrameFormat::E1: return Parity::Even;
        default: return Parity::None;
    }
}

int LineSettings::stopBits() const { return format == FrameFormat::N2 ? 2 : 1; }

int LineSettings::bitsPerCharacter() const {
    // 8N1 gives 1 + 8 + 0 + 1 = 10 bits; 8E1 and 8N2 both give 11.
    return 1 + 8 + (parity() == Parity::None ? 0 : 1) + stopBits();
}

std::chrono::microseconds LineSettings::wireTime(std::size_t bytes) const {
    if (baud <= 0) return {};
    const auto bits = static_cast<long long>(bytes) * bitsPerCharacter();
    // Adding baud - 1 rounds up: 8 bytes of 8N1 at 19200 are 80 bits, 4166.7 microseconds,
    // returned as 4167.
    return std::chrono::microseconds((bits * 1000000 + baud - 1) / baud);
}

int speedFromIndex(int index) { return kSpeeds[static_cast<std::size_t>(wrap(index, kSpeedCount))]; }

std::optional<int> speedIndexOf(int baud) {
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == baud) return static_cast<int>(i);
    return std::nullopt;
}

FrameFormat formatFromIndex(int index) { return static_cast<FrameFormat>(wrap(index, kFormatCount)); }

std::optional<FrameFormat> parseFrameFormat(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != '-') compact += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (compact == "8N1") return FrameFormat::N1;
    if (compact == "8N2") return FrameFormat::N2;
    if (compact == "8O1") return FrameFormat::O1;
    if (compact == "8E1") return FrameFormat::E1;
    return std::nullopt;
}

std::string frameFormatName(FrameFormat format) {
    switch (format) {
        case FrameFormat::N2: return "8N2";
        case FrameFormat::O1: return "8O1";
        case FrameFormat::E1: return "8E1";
        default: return "8N1";
    }
}

}  // namespace zr::platform
