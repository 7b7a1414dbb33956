// The text list reader: every line ended by LF is a card, a row left out for its number
// (named by its line, in valid UTF-8) or an empty line passed over; never more than
// 10000 cards, every coded field within its table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cards/TextList.h"
#include "core/platform/Cp1251.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::cards;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    std::size_t empty = 0;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        ++lines;
        const std::string_view line = bytes.substr(start, end - start);
        if (line.empty() || line == "\r") ++empty;
    }
    for (bool fuel : {false, true}) {
        const ImportedCards read = readTextList(bytes, fuel, static_cast<int>(size % 3));
        check(read.cards.size() <= kMaxCards);
        if (read.cards.size() < kMaxCards)
            check(read.cards.size() + read.skipped.size() + empty == lines);
        std::size_t previous = 0;
        for (const auto& s : read.skipped) {
            check(s.line > previous && s.line <= lines);
            previous = s.line;
        }
        check(zr::platform::isValidUtf8(skippedRowsText(read.skipped)));
        for (const auto& c : read.cards) {
            check(c.status >= 0 && c.status <= 1 && c.category >= 0 && c.category <= 1 &&
                  c.cardType >= 0 && c.cardType <= 1 && c.mode >= 0 && c.mode <= 2 &&
                  c.format >= 0 && c.format <= 2);
        }
    }
    return 0;
}
