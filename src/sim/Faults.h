#pragma once

#include <atomic>
#include <cstdint>

namespace zr::sim {

// Named ways for the simulated device to misbehave, switched by tests and by zrsim.
// One-shot faults apply to the next answer only and then clear themselves.
struct Faults {
    std::atomic<bool> silent{false};                 // the cable is pulled: no answer at all
    std::atomic<bool> corruptNextCrc{false};         // flip the CRC of the next answer
    std::atomic<int> truncateNext{0};                // drop this many bytes off the next answer's end
    std::atomic<bool> overstateNextByteCount{false}; // next read answer claims 2 more data bytes
    std::atomic<int> trimNextData{0};                // next read answer carries this many data bytes fewer (valid CRC)
    std::atomic<int> exceptionNext{0};               // answer the next request with this exception code
    std::atomic<bool> foreignAddressNext{false};     // next answer comes, valid, from another address
    std::atomic<int> dropAfter{-1};                  // go silent after this many more answers (-1: never)
    std::atomic<int> delayMs{0};                     // extra time before every answer
    std::atomic<bool> loseNextAnswer{false};         // the next request is served, its answer lost
    std::atomic<int> loseCardBlockAnswer{-1};        // lose the answer to the n-th card record block from now (0: the next)
};

}  // namespace zr::sim
