/*
 * Decodes and encodes the register block of a presented card, and keeps the list of new cards
 * gathered by polling. A decoded card goes to NewCardList::offer, where number 0 means that no
 * card is present. The list remembers the last number seen, so a card that stays on the reader
 * does not give a result at each poll.
 */
#include "core/cards/NewCards.h"

#include <algorithm>
#include <cstdio>

#include "core/cards/CardNumber.h"
#include "core/link/DeviceType.h"

namespace zr::cards {

namespace {
constexpr int kDeviceFormDotted = 0;
constexpr int kDeviceFormHex = 1;
constexpr int kDeviceFormDecimal = 2;
}  // namespace

TInputRow decodeNewCardBlock(std::span<const std::uint8_t> block, bool legacyDotted) {
    TInputRow card;
    // A short block decodes to number 0, the same as no card.
    if (block.size() < 7) return card;
    // Going from byte 6 down to byte 1 leaves byte 1 lowest: bytes 01 02 00 00 00 00 give 0x0201,
    // or 513.
    for (int i = 6; i >= 1; --i) card.number = (card.number << 8) | block[static_cast<std::size_t>(i)];
    // The device's form numbers differ from the card's format numbers (dotted is 0 there and 2
    // here), so they are mapped, not copied.
    switch (block[0] & 0x03) {
        case kDeviceFormHex: card.format = kFormatHex; break;
        case kDeviceFormDecimal: card.format = kFormatDecimal; break;
        case kDeviceFormDotted:
            card.format = kFormatDotted;
            if (legacyDotted) {
                char hex[24];
                // Turns the number back into the digits that were sent: 0x12345 prints as "12345",
                // which is then read as decimal. Six bytes make at most 12 digits.
                std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(card.number));
                card.number = dottedValue(readDecimal(hex));
            }
            break;
        default:
            // The device protocol gives form 3 no meaning; such a card is shown in decimal.
            card.format = kFormatDecimal;
            break;
    }
    return card;
}

std::vector<std::uint8_t> encodeNewCardBlock(std::uint64_t number, int deviceForm) {
    std::vector<std::uint8_t> block(8, 0);
    block[0] = static_cast<std::uint8_t>(deviceForm & 0x03);
    for (int i = 1; i <= 6; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * (i - 1)));
    return block;
}

bool legacyDottedInUse(std::uint8_t type, int v, bool legacyChecked, bool oldVrfcChecked) {
    using namespace link;
    if (familyOf(type) == Family::CardReader) return legacyChecked;
    if ((type == kTypeDuzi && v >= 124) || (type == kTypeDoze && v >= 130)) return oldVrfcChecked;
    return false;
}

NewCardList::Offer NewCardList::offer(const TInputRow& card) {
    if (card.number == 0) {
        lastSeen_ = 0;
        return {};
    }
    // Polls of 5, 5, 0, 5 give Added, Nothing, Nothing, AlreadyListed.
    if (card.number == lastSeen_) return {};
    lastSeen_ = card.number;
    // Only the number is compared; a listed card keeps the format it was first added with.
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const TInputRow& r) { return r.number == card.number; });
    if (it != rows_.end()) return {Outcome::AlreadyListed, static_cast<std::size_t>(it - rows_.begin())};
    rows_.push_back(card);
    return {Outcome::Added, rows_.size() - 1};
}

void NewCardList::removeRows(const std::vector<std::size_t>& indexes) {
    std::vector<std::size_t> sorted = indexes;
    // Highest index first, so an erase does not shift the rows still to go. Duplicates must be
    // dropped too: a second 3 would erase the row that moved into place 3.
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (std::size_t i : sorted)
        if (i < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    lastSeen_ = 0;
}

}  // namespace zr::cards
