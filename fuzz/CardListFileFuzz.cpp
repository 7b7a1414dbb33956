// The card list file reader: any bytes, in either language, must give at most 10000
// cards, never a card 0 that no row holds, rows left out only for numbers that cannot be
// read (named by lines of the file, in valid UTF-8), and cards that survive a write and a
// second read: the same cards, but for names the code page cannot hold and numbers whose
// text does not read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app/Language.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/platform/Cp1251.h"

namespace {

// A written file whose Windows-1251 bytes happen to be valid UTF-8 is read as UTF-8: its
// names may come back otherwise, as the reading rule has it.
bool namesAmbiguous(const std::string& written) {
    if (!zr::platform::isValidUtf8(written)) return false;
    for (char c : written)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

bool readsBack(const zr::cards::TInfoRow& card) {
    return zr::cards::tryParseCardNumber(zr::cards::formatCardNumber(card.number, card.format),
                                         card.format) == card.number;
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::English : app::Language::Russian);
    const auto file = cards::readCardListFile(bytes);
    if (!file) return 0;
    check(file->lines.size() == file->rows.size());
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (bool fuel : {false, true}) {
        const cards::ImportedCards imported = cards::recordsFromFile(*file, fuel);
        const cards::CardList& list = imported.cards;
        check(list.size() <= cards::kMaxCards);
        check(list.size() + imported.skipped.size() <= file->rows.size());
        // Card 0 only where a number cell holds a zero digit.
        const auto zeros =
            std::count_if(list.begin(), list.end(), [](const auto& c) { return c.number == 0; });
        const auto zeroCells = std::count_if(
            file->rows.begin(), file->rows.end(),
            [](const auto& r) { return r[cards::kColNumber].find('0') != std::string::npos; });
        check(zeros <= zeroCells);
        for (const auto& s : imported.skipped) check(s.line >= 2 && s.line <= lines);
        check(platform::isValidUtf8(cards::skippedRowsText(imported.skipped)));

        const std::string written = cards::writeCardListFile(file->titles, list);
        const bool ambiguous = namesAmbiguous(written);
        const auto again = cards::readCardListFile(written);
        check(again.has_value());
        const cards::ImportedCards back = cards::recordsFromFile(*again, fuel);
        std::size_t j = 0;
        for (const auto& card : list) {
            if (!readsBack(card)) continue;
            check(j < back.cards.size());
            cards::TInfoRow expected = card;
            expected.name = ambiguous ? back.cards[j].name
                                      : platform::cp1251ToUtf8(platform::utf8ToCp1251(card.name));
            check(back.cards[j] == expected);
            ++j;
        }
        check(j == back.cards.size());
    }
    return 0;
}
