/*
 * Converts card records to the texts of a table row and back. Codes become names through the value
 * tables in the current language, and names become codes in either language, so a row survives a
 * language change between writing and reading. Going out, a code unknown to its table gives an
 * empty cell; coming in, only an unreadable number rejects the row, and other unknown texts fall
 * back to fixed values.
 */
#include "core/cards/CardCells.h"

#include <cstdint>
#include <limits>

#include "core/app/ValueTables.h"
#include "core/cards/CardNumber.h"

namespace zr::cards {

using namespace app;

CardCells cardColumnTitles() {
    CardCells titles;
    for (int c = 0; c < kCardColumns; ++c)
        titles[static_cast<std::size_t>(c)] = kCardColumnTitles[static_cast<std::size_t>(c)].text();
    return titles;
}

std::string valueName(std::span<const TextPair> table, int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= table.size()) return {};
    return table[static_cast<std::size_t>(code)].text();
}

// The match is exact, letter case and blanks included.
std::optional<int> codeOfName(std::span<const TextPair> table, std::string_view text) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (text == table[i].ru || text == table[i].en) return static_cast<int>(i);
    return std::nullopt;
}

std::string cardCell(const TInfoRow& r, int column) {
    switch (column) {
        case kColStatus:
            return valueName(kStatusNames, r.status);
        case kColType:
            return valueName(kCardTypeNames, r.cardType);
        case kColName:
            return r.name;
        case kColNumber:
            // The number is shown in the record's own format, so rows of one table can differ in
            // form.
            return formatCardNumber(r.number, r.format);
        case kColFormat:
            return valueName(kFormatNames, r.format);
        case kColCategory:
            return valueName(kCategoryNames, r.category);
        case kColMode:
            return valueName(kModeNames, r.mode);
        case kColLimit:
            return std::to_string(r.limit);
        default:
            return {};
    }
}

CardCells cardCells(const TInfoRow& r) {
    CardCells cells;
    for (int c = 0; c < kCardColumns; ++c) cells[static_cast<std::size_t>(c)] = cardCell(r, c);
    return cells;
}

std::optional<TInfoRow> recordFromCells(const CardCells& cells, bool fuel) {
    TInfoRow r;
    // An empty optional does not equal 0, so an unknown text counts as code 1: "Blocked" gives 0,
    // while "Allowed", "abc" and an empty cell give 1. Type and category work the same way.
    r.status = codeOfName(kStatusNames, cells[kColStatus]) == 0 ? 0 : 1;
    r.cardType = codeOfName(kCardTypeNames, cells[kColType]) == 0 ? 0 : 1;
    r.name = cells[kColName];
    // The format has to be settled before the number, which is read according to it.
    r.format = codeOfName(kFormatNames, cells[kColFormat]).value_or(kFormatHex);
    const auto number = tryParseCardNumber(cells[kColNumber], r.format);
    if (!number) return std::nullopt;
    r.number = *number;
    if (fuel) {
        r.category = codeOfName(kCategoryNames, cells[kColCategory]) == 0 ? 0 : 1;
        r.limit = readInteger(cells[kColLimit]);
        r.mode = codeOfName(kModeNames, cells[kColMode]).value_or(0);
    } else {
        r.category = 0;
        r.limit = 0;
        r.mode = 0;
    }
    return r;
}

// The range is checked on the 64-bit value, before narrowing: 2147483647 is kept, 2147483648 gives
// 0 instead of wrapping to a negative number.
int readInteger(std::string_view text) {
    const auto v = static_cast<std::int64_t>(readDecimal(text));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

}  // namespace zr::cards
