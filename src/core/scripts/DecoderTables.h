#pragma once

#include <array>
#include <string>

#include "core/app/TextPair.h"

namespace zr::scripts {

// The names the decoder shows for coded fields. They are its own: several differ from
// the settings page's lists (spelling, and values the decoder has no name for), and a
// decoded line must read the same whatever the page offers.

// The name of `value` in `table`, or nothing when the table has no entry for it.
template <std::size_t N>
std::string nameOf(const std::array<app::TextPair, N>& table, unsigned value) {
    return value < N ? table[value].text() : std::string();
}

// RS-485 register, bits 8..10 and 11..12.
extern const std::array<app::TextPair, 5> kDecoderSpeeds;
extern const std::array<app::TextPair, 4> kDecoderFrameFormats;

// Card reading register: the card types of bits 0..3, the output format of bits 5..7,
// the hold reliability of bits 8..10.
extern const std::array<app::TextPair, 4> kDecoderCardTypes;
extern const std::array<app::TextPair, 5> kDecoderCardFormats;
extern const std::array<app::TextPair, 3> kDecoderHoldReliability;

// The fuelling controller's modes register: fuel order (bits 0..2), accounting (4..6),
// valve mode (8..10), damping (11..13).
extern const std::array<app::TextPair, 6> kDecoderFuelOrders;
extern const std::array<app::TextPair, 4> kDecoderAccounting;
extern const std::array<app::TextPair, 3> kDecoderValveModes;
extern const std::array<app::TextPair, 8> kDecoderDamping;

// The readers' output modes 0..13; 14 and 15 have no name.
extern const std::array<app::TextPair, 14> kDecoderOutputModes;

// The protection level's explanation after "Protection level = %d ".
extern const std::array<app::TextPair, 3> kDecoderProtectionLevels;

// "Да" / "Yes" or "Нет" / "No".
std::string yesNo(bool value);

}  // namespace zr::scripts
