#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/cards/CardListHeader.h"
#include "core/cards/CardRecord.h"

namespace zr::sim {

class VirtualDevice;

// The device's two card lists: the current one (header 104, records from 132) and the
// old one (header 20104, records from 20132), which holds what the current list was
// before the last write and is read only. Record k is addressed at the first record
// register + k and is 12 bytes long without surnames, 32 with them (register 002C); a
// request must cover whole records. The headers are plain registers; a device that was
// never written shows erased lists (header bytes all 0xFF).
class CardMemory {
  public:
    // Records a list can hold; a block that would pass the end is refused.
    static constexpr std::size_t kSlots = 10240;

    CardMemory();

    // The first `recordBytes` bytes of records first..first+count-1, back to back.
    std::vector<std::uint8_t> records(bool oldList, std::size_t first, std::size_t count,
                                      std::size_t recordBytes) const;
    // Stores records back to back from `first` on; the rest of each record is zeroed.
    void setRecords(bool oldList, std::size_t first, std::span<const std::uint8_t> bytes,
                    std::size_t recordBytes);

    // A write to the current list begins with its first block or its header: the list as
    // it was becomes the old one, and its header is returned for the old list's registers.
    std::optional<std::vector<std::uint8_t>> beginWrite();
    // The header of the current list was written: the write is complete.
    void headerWritten(std::span<const std::uint8_t> header);

  private:
    using Slots = std::vector<cards::CardImage>;

    mutable std::mutex mutex_;
    Slots current_;
    Slots old_;
    std::vector<std::uint8_t> header_;  // the current list's header as last written
    bool writing_ = false;
};

// Gives the device its card lists (then reachable through VirtualDevice::cardMemory()).
// A record block answer is lost when the fault `loseCardBlockAnswer` counts down to it.
void installCardMemory(VirtualDevice& device);

}  // namespace zr::sim
