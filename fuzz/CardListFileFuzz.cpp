// The card list file reader: any bytes, in either language, must give at most 10000
// cards, and the cards it gives must survive a write and a second read: the same cards,
// but for names the code page cannot hold and numbers whose text does not read back.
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

zr::cards::TInfoRow expectedAfterRoundTrip(zr::cards::TInfoRow card, bool ambiguous,
                                           const std::string& backName) {
    using namespace zr;
    card.name = ambiguous ? backName : platform::cp1251ToUtf8(platform::utf8ToCp1251(card.name));
    card.number =
        cards::parseCardNumber(cards::formatCardNumber(card.number, card.format), card.format);
    return card;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::English : app::Language::Russian);
    const auto file = cards::readCardListFile(bytes);
    if (!file) return 0;
    for (bool fuel : {false, true}) {
        const cards::CardList list = cards::recordsFromRows(file->rows, fuel);
        if (list.size() > cards::kMaxCards || list.size() > file->rows.size()) std::abort();
        const std::string written = cards::writeCardListFile(file->titles, list);
        const bool ambiguous = namesAmbiguous(written);
        const auto again = cards::readCardListFile(written);
        if (!again) std::abort();
        const cards::CardList back = cards::recordsFromRows(again->rows, fuel);
        if (back.size() != list.size()) std::abort();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (back[i] != expectedAfterRoundTrip(list[i], ambiguous, back[i].name)) std::abort();
    }
    return 0;
}
