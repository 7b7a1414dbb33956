#pragma once

#include <cstddef>
#include <cstdint>

namespace zr::gui {

// What the card commands need to know of the device the window serves now: its type
// (the identified device, or the family the radio buttons chose), whether it stores
// surnames, and the card count of its list.
struct CardDeviceState {
    std::uint8_t typeCode = 52;
    bool identified = false;
    bool surnamesSupported = true;  // with no device identified, the check box decides
    // The size of the list the last read, text-list import or write produced.
    std::size_t deviceCardCount = 0;
};

}  // namespace zr::gui
