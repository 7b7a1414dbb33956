/*
 * Works out how long to wait for an answer, from the speed index, from the time the characters
 * need on the wire, or from the round trip of the connection.
 */
#include "core/link/ReplyTimeouts.h"

namespace zr::link {

namespace {
int factor(int speedIndex) {
    int i = speedIndex % 5;
    // The remainder keeps the sign of the index in C++: -1 gives -1, which becomes 4 here.
    if (i < 0) i += 5;
    return i <= 1 ? 8 : 4;
}
}  // namespace

std::chrono::milliseconds readTimeout(int speedIndex) {
    return std::chrono::milliseconds(factor(speedIndex) * 50);
}

std::chrono::milliseconds writeTimeout(int speedIndex) {
    return std::chrono::milliseconds(factor(speedIndex) * 100);
}

std::chrono::microseconds wireTime(std::size_t characters, const platform::LineSettings& line) {
    // Without a usable speed the result is zero, which also avoids a division by zero.
    if (line.baud <= 0) return std::chrono::microseconds(0);
    const long long bits = static_cast<long long>(characters) * line.bitsPerCharacter();
    // Rounded up: a wait shorter than the bytes would cut an answer short.
    return std::chrono::microseconds((bits * 1000000 + line.baud - 1) / line.baud);
}

std::chrono::milliseconds probeTimeout(const platform::LineSettings& line,
                                       std::chrono::milliseconds margin) {
    // At 9600 baud and 10 bits per character, 15 characters take 15625 us, rounded up to 16 ms; a
    // 20 ms margin makes 36 ms.
    const auto wire = wireTime(8 + 7, line);
    return margin + std::chrono::ceil<std::chrono::milliseconds>(wire);
}

std::chrono::milliseconds answerTimeout(const platform::Transport& transport,
                                        std::chrono::milliseconds lineTimeout) {
    return lineTimeout + transport.roundTrip();
}

}  // namespace zr::link
