#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardList.h"
#include "core/cards/CardRecord.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::cards {

// Where a card list lies in the device's registers. Record k of a list is addressed at
// firstRecord + k: the address advances by one per record, whatever its size.
struct CardListRegisters {
    std::uint16_t header;
    std::uint16_t firstRecord;
};
inline constexpr CardListRegisters kCurrentList{104, 132};
inline constexpr CardListRegisters kOldList{20104, 20132};  // read only

// How a transfer shows its progress, in records. `cancelled` lets a program that is
// ending stop a transfer at its next block.
class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    virtual void start(int /*maximum*/) {}
    virtual void step(int /*position*/) {}
    virtual void end() {}
    virtual bool cancelled() const { return false; }
};

struct ReadCardsInput {
    bool surnamesSupported = true;  // when so, the device's own surname mode is asked first
    bool surnameMode = false;       // the mode to read in when the device does not say
    bool oldList = false;           // the list the device kept before the last write
};

struct ReadCardsResult {
    // False when the header did not come: nothing was read, and the list that the caller
    // holds stays as it is.
    bool headerRead = false;
    CardList cards;              // what arrived, sorted by number
    std::size_t numberRead = 0;  // the card count of the device list: 0 when the checksums differ
    bool checksumMatched = false;
    std::optional<std::uint32_t> writeTime;  // none when the device has none
    bool surnameMode = false;                // the mode the read used, for the check box
};

// Reads a card list: the header, then the records in blocks, then the checksum over
// what arrived. A missing block answer ends the read early and an invalid one loses its
// records; either way the cards that arrived are handed back and reported as 0 read.
ReadCardsResult readCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             TransferProgress& progress, const ReadCardsInput& input);

struct WriteCardsInput {
    bool surnamesSupported = true;  // when so, register 002C is set to the mode first
    bool surnameMode = false;
    std::vector<CardImage> images;  // prepareCardImages of the list: what is written
};

struct WriteCardsResult {
    // Every block and the header went out and the device took them.
    bool written = false;
    bool surnameMode = false;  // the mode the device has now, for the check box
};

// Writes the images to the current list in blocks, then the header with the time, the
// count and the checksum. A block that fails stops the write and no header follows.
WriteCardsResult writeCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                               TransferProgress& progress, const WriteCardsInput& input);

struct SaveCardsResult {
    protection::UnlockResult unlock;  // the first unlock: level and current password
    WriteCardsResult write;
    bool attempted() const { return !unlock.failed(); }
};

// The write as the "write cards" button makes it: the device unlocked for card-list
// writes when it protects them (nothing is written when that fails), the write, then
// protection put back.
SaveCardsResult saveCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             TransferProgress& progress, const WriteCardsInput& input,
                             const protection::PasswordContext& password);

}  // namespace zr::cards
