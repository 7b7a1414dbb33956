#include "core/cards/ProList.h"

#include <algorithm>

#include "core/app/ValueTables.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/cards/DelimitedText.h"
#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {
constexpr char kSeparator = ';';
}

std::string writeProList(const CardList& list) {
    std::vector<DelimitedRow> rows;
    rows.reserve(list.size());
    for (const TInfoRow& r : list) rows.push_back({r.name, formatCardNumber(r.number, kFormatHex)});
    return platform::utf8ToCp1251(writeDelimited(rows, kSeparator));
}

char detectProSeparator(std::string_view first, std::string_view second) {
    static constexpr char kCandidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
    char best = 0;
    std::ptrdiff_t bestCount = 0;
    for (char c : kCandidates) {
        const auto n = std::count(first.begin(), first.end(), c);
        if (n > bestCount && n == std::count(second.begin(), second.end(), c)) {
            best = c;
            bestCount = n;
        }
    }
    return best != 0 ? best : kSeparator;
}

std::optional<std::vector<ProLine>> readProList(std::string_view bytes,
                                                std::optional<char> separator) {
    const std::string text = decodeTextFile(bytes);
    if (!separator) {
        const std::string_view all(text);
        const auto firstEnd = std::min(all.find('\n'), all.size());
        const std::string_view first = all.substr(0, firstEnd);
        std::string_view rest =
            firstEnd < all.size() ? all.substr(firstEnd + 1) : std::string_view();
        separator =
            detectProSeparator(first, rest.substr(0, std::min(rest.find('\n'), rest.size())));
    }
    const auto rows = readDelimited(text, *separator);
    if (rows.empty()) return std::nullopt;
    std::vector<ProLine> lines;
    lines.reserve(rows.size());
    for (const auto& row : rows)
        lines.push_back({row.size() > 0 ? row[0] : "", row.size() > 1 ? row[1] : ""});
    return lines;
}

CardList recordsFromProList(const std::vector<ProLine>& lines, int format, bool fuel) {
    std::vector<CardCells> rows;
    rows.reserve(std::min(lines.size(), kMaxCards));
    for (std::size_t i = 0; i < lines.size() && i < kMaxCards; ++i) {
        CardCells cells;
        cells[kColStatus] = valueName(app::kStatusNames, 1);
        cells[kColType] = valueName(app::kCardTypeNames, 0);
        cells[kColName] = lines[i].name;
        cells[kColNumber] = lines[i].number;
        cells[kColFormat] = valueName(app::kFormatNames, format);
        cells[kColCategory] = valueName(app::kCategoryNames, 0);
        cells[kColMode] = valueName(app::kModeNames, 0);
        cells[kColLimit] = std::to_string(0);  // a literal here trips a false -Wrestrict of GCC 12
        rows.push_back(std::move(cells));
    }
    return recordsFromRows(rows, fuel);
}

}  // namespace zr::cards
