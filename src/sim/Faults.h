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
    // Every read answer claims this many data bytes fewer than were asked for, with a CRC
    // that matches its claim, and is padded with zeros to the length asked for: a frame
    // that only its byte count shows to be short (F0 03 00 71 03 00 00 for one register).
    std::atomic<int> shortByteCount{0};
    std::atomic<int> exceptionNext{0};               // answer the next request with this exception code
    std::atomic<bool> foreignAddressNext{false};     // next answer comes, valid, from another address
    std::atomic<bool> loseNextAnswer{false};         // act on the next request; its answer never arrives
    std::atomic<int> dropAfter{-1};                  // go silent after this many more answers (-1: never)
    std::atomic<int> delayMs{0};                     // extra time before every answer
    // A device that answers every write as done but silently keeps `ignoreWritesCount`
    // registers from `ignoreWritesFirst` as they were (0 registers: none).
    std::atomic<int> ignoreWritesFirst{0};
    std::atomic<int> ignoreWritesCount{0};

    // The firmware loader (flashing and the search probe).
    std::atomic<int> loaderBadBlock{-1};             // refuse the block of this index (from 0 after each header)
    std::atomic<bool> loaderSilentRestart{false};    // restart without answering the restart command
    std::atomic<bool> loaderForeignAddressNext{false};  // next loader answer comes, valid, from another address
    std::atomic<bool> loaderLongLengthNext{false};   // next loader answer's length field claims a byte it lacks
    std::atomic<bool> loaderWrongCommandNext{false}; // next loader answer carries another command code
    std::atomic<bool> loaderBadSignature{false};     // the search answer carries a wrong signature
    std::atomic<int> loaderFaultCommand{-1};         // the one-shot loader faults wait for the answer
                                                     // to this command (-1: the next answer)
    std::atomic<int> loseCardBlockAnswer{-1};        // lose the answer to the n-th card record block from now (0: the next)
    // Go silent when this event-log record is asked for (-1: never).
    std::atomic<int> eventLogSilentFrom{-1};
    // Every read that starts at this register is refused with an exception answer, and
    // every answer to a read that starts at that one arrives with a spoilt CRC, however
    // often it is asked for (-1: none). An event-log record i starts at 12000 + i, the
    // version text at 0014.
    std::atomic<int> refuseReadsAt{-1};
    std::atomic<int> spoilReadsAt{-1};

    // The test register's inputs (bit 0 input 1 .. bit 5 input 6), whatever the outputs do:
    // held open (a broken wire) or closed (a short circuit).
    std::atomic<int> ioOpenInputs{0};
    std::atomic<int> ioShortedInputs{0};

    // A noisy line: of every thousand answers this many are lost, and this many arrive
    // with a spoilt CRC. Which ones follows from `rateSeed`, the same on every run.
    std::atomic<int> loseRatePermille{0};
    std::atomic<int> corruptRatePermille{0};
    std::atomic<std::uint32_t> rateSeed{1};
    std::atomic<int> rateFaultsMade{0};  // answers lost or spoilt by the rates so far

    // The USB adapter pulled out after this many more answers (-1: never): the next
    // request goes unanswered and the pty closes under the program's port.
    std::atomic<int> hangUpAfter{-1};
};

}  // namespace zr::sim
