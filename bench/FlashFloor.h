#pragma once

// The least time flashing an image can take: every loader frame and answer on the wire
// plus the pauses the loader's protocol asks for.
#include <cstddef>

#include "core/firmware/LoaderPayloads.h"
#include "core/link/LoaderConstants.h"
#include "core/link/LoaderFrame.h"
#include "core/platform/LineSettings.h"

namespace zr::bench {

// The pauses of the protocol: 5 ms before the header and before each block, 500 ms
// after the header.
inline constexpr double kPauseBeforeFrame = 0.005;
inline constexpr double kPauseAfterHeader = 0.5;
// Answer sizes: header 10 bytes, block and restart 9.
inline constexpr std::size_t kHeaderAnswer = 10;
inline constexpr std::size_t kShortAnswer = 9;

inline double flashPauses(std::size_t blocks) {
    return kPauseBeforeFrame * static_cast<double>(blocks + 1) + kPauseAfterHeader;
}

inline double flashFloorSeconds(std::size_t size, const platform::LineSettings& line,
                                std::size_t& blocks) {
    const double perChar = static_cast<double>(line.bitsPerCharacter()) / line.baud;
    blocks = (size + firmware::kMaxBlock - 1) / firmware::kMaxBlock;
    double chars = static_cast<double>(link::kLoaderRequestOverhead + firmware::kImageHeaderSize +
                                       kHeaderAnswer);
    chars += static_cast<double>(
        size + blocks * (link::kLoaderRequestOverhead + firmware::kBlockOverhead + kShortAnswer));
    chars += static_cast<double>(link::kLoaderRequestOverhead + link::kLoaderRestartCode.size() +
                                 kShortAnswer);
    return chars * perChar + flashPauses(blocks);
}

}  // namespace zr::bench
