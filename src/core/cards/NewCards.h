#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr::cards {

// One newly presented card, as the device reported it.
struct TInputRow {
    std::uint64_t number = 0;
    int format = 0;  // 0 decimal, 1 hexadecimal, 2 dotted
    bool operator==(const TInputRow&) const = default;
};

// The new-card register block (registers 0..3, 8 bytes as they travel): byte 0 bits 0..1
// the form (0 dotted, 1 hexadecimal, 2 decimal), bytes 1..6 the number, little-endian,
// 0 when no card is present. In the legacy dotted form the device sends the digits of
// the dotted text as hexadecimal digits.
TInputRow decodeNewCardBlock(std::span<const std::uint8_t> block, bool legacyDotted);
// The block a device puts in its registers for a presented card (the simulator's side).
std::vector<std::uint8_t> encodeNewCardBlock(std::uint64_t number, int deviceForm);

// Whether the legacy dotted form is in use for this device and its check boxes.
bool legacyDottedInUse(std::uint8_t typeCode, int firmwareVersion, bool legacyChecked,
                       bool oldVrfcChecked);

// The list of new cards and the number seen at the last poll. A card held on the reader
// is taken once; it is taken again only after a poll without it or with another card.
class NewCardList {
public:
    enum class Outcome { Nothing, AlreadyListed, Added };
    struct Offer {
        Outcome outcome = Outcome::Nothing;
        std::size_t index = 0;  // the line to select
    };

    Offer offer(const TInputRow& card);
    const std::vector<TInputRow>& rows() const { return rows_; }
    // Identification: a card already lying on the device is taken at the first poll.
    void forgetLastSeen() { lastSeen_ = kNothingSeen; }
    // Deleting new cards: the same card presented again counts as new.
    void removeRows(const std::vector<std::size_t>& indexes);
    void clear() { rows_.clear(); }

private:
    static constexpr std::uint64_t kNothingSeen = 0xFFFFFFFFFFull;
    std::vector<TInputRow> rows_;
    std::uint64_t lastSeen_ = kNothingSeen;
};

}  // namespace zr::cards
