// The help server's answer as the help download takes it: a status and the body
// in pieces, some of which the disk may refuse. Only a whole 200 answer may count as the
// help file (an empty one never does), and what was stored is exactly what came, in
// order, up to a refusal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/net/HelpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr;
    if (size < 2) return 0;
    // The first bytes choose the status (200 often) and when the disk is full.
    const int status = (data[0] & 1) ? 200 : 100 + data[0] % 500;
    const std::size_t diskFullAfter = data[1] == 0xFF ? SIZE_MAX : data[1] * 16u;
    std::string stored;
    std::string offered;
    net::HelpAnswer answer([&](std::string_view piece) {
        if (stored.size() + piece.size() > diskFullAfter) return false;
        stored.append(piece);
        return true;
    });
    // Then pieces, each led by its length.
    bool reading = true;
    for (std::size_t at = 2; at < size && reading;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::string_view piece(reinterpret_cast<const char*>(data) + at + 1, length);
        reading = answer.take(status, piece);
        if (reading) offered.append(piece);
        at += 1 + length;
    }
    if (status != 200 && !stored.empty()) __builtin_trap();
    if (stored != offered || answer.storedBytes() != stored.size()) __builtin_trap();
    platform::HttpResult result;
    result.completed = true;
    result.status = status;
    if (answer.fileComplete(result) != (status == 200 && !answer.storeFailed() && !stored.empty()))
        __builtin_trap();
    result.completed = false;
    if (answer.fileComplete(result)) __builtin_trap();
    return 0;
}
