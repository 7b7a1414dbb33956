// The server software's list reader, with its separator recognised or fixed: the numbers
// are hexadecimal whatever the default format, never a card 0 that no line holds, rows
// left out only for numbers that cannot be read, and the list written back reads as the
// same numbers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cards/CardNumber.h"
#include "core/cards/ProList.h"
#include "core/platform/Cp1251.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::cards;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::optional<char> separator : {std::optional<char>(), std::optional<char>(';')}) {
        const auto lines = readProList(bytes, separator);
        if (!lines) continue;
        const ImportedCards hex = recordsFromProList(*lines, kFormatHex);
        check(hex.cards.size() <= kMaxCards);
        check(hex.cards.size() + hex.skipped.size() <= lines->size());
        const auto zeros = std::count_if(hex.cards.begin(), hex.cards.end(),
                                         [](const auto& c) { return c.number == 0; });
        const auto zeroTexts = std::count_if(lines->begin(), lines->end(), [](const auto& l) {
            return l.number.find('0') != std::string::npos;
        });
        check(zeros <= zeroTexts);
        check(zr::platform::isValidUtf8(skippedRowsText(hex.skipped)));
        for (int format : {kFormatDecimal, kFormatDotted}) {
            const ImportedCards other = recordsFromProList(*lines, format);
            check(other.skipped == hex.skipped && other.cards.size() == hex.cards.size());
            for (std::size_t i = 0; i < other.cards.size(); ++i) {
                check(other.cards[i].format == format && other.cards[i].status == 1);
                check(other.cards[i].number == hex.cards[i].number);
            }
        }
        const auto again = readProList(writeProList(hex.cards), ';');
        if (hex.cards.empty()) continue;
        check(again.has_value());
        const ImportedCards back = recordsFromProList(*again, kFormatHex);
        check(back.skipped.empty() && back.cards.size() == hex.cards.size());
        for (std::size_t i = 0; i < back.cards.size(); ++i)
            check(back.cards[i].number == hex.cards[i].number);
    }
    return 0;
}
