/*
 * Reads numbers out of a command line's data bytes; each getter first checks that its bytes are
 * all there, so a short line yields nullopt instead of a read past the end.
 */
#include "core/scripts/CommandData.h"

#include "core/config/BlockBytes.h"

namespace zr::scripts {

std::optional<std::uint16_t> CommandData::word(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return config::wire::word(bytes, at);
}

std::optional<std::uint32_t> CommandData::dword(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return config::wire::dword(bytes, at);
}

std::optional<float> CommandData::float32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return config::wire::float32(bytes, at);
}

std::optional<std::uint16_t> CommandData::wordLowFirst(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    // Bytes 2C 01 give 0x012C, which is 300.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace zr::scripts
