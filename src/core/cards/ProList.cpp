/*
 * Writes and reads the card list exchanged with other software as delimited text. Writing goes
 * from cards to rows to Windows-1251 bytes. Reading has two steps: readProList gives name and
 * number texts with their file lines, and recordsFromProList turns those into cards and a list of
 * skipped rows.
 */
#include "core/cards/ProList.h"

#include <algorithm>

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
        // A strictly greater count keeps the earlier candidate on a tie and rules out a count of
        // zero. For "a-b;1f" and "c;2a" the "-" fails with 1 against 0, and ";" wins with 1 in
        // both.
        if (n > bestCount && n == std::count(second.begin(), second.end(), c)) {
            best = c;
            bestCount = n;
        }
    }
    // A file of one line always ends here, since its empty second line matches no count above
    // zero.
    return best != 0 ? best : kSeparator;
}

std::optional<std::vector<ProLine>> readProList(std::string_view bytes,
                                                std::optional<char> separator) {
    const std::string text = decodeTextFile(bytes);
    if (!separator) {
        // Detection looks at raw lines, so candidates inside quotes count too. A CR left at a
        // line's end is no candidate and does no harm.
        const std::string_view all(text);
        const auto firstEnd = std::min(all.find('\n'), all.size());
        const std::string_view first = all.substr(0, firstEnd);
        std::string_view rest =
            firstEnd < all.size() ? all.substr(firstEnd + 1) : std::string_view();
        separator =
            detectProSeparator(first, rest.substr(0, std::min(rest.find('\n'), rest.size())));
    }
    std::vector<std::size_t> firstLines;
    const auto rows = readDelimited(text, *separator, &firstLines);
    if (rows.empty()) return std::nullopt;
    std::vector<ProLine> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Missing cells become empty texts and cells after the second are ignored. firstLines has
        // one entry per row, so one index serves both.
        lines.push_back(
            {row.size() > 0 ? row[0] : "", row.size() > 1 ? row[1] : "", firstLines[i]});
    }
    return lines;
}

ImportedCards recordsFromProList(const std::vector<ProLine>& lines, int format) {
    ImportedCards out;
    out.cards.reserve(std::min(lines.size(), kMaxCards));
    // The limit counts accepted cards only. Once it is reached the loop ends, so unreadable rows
    // after that point are not reported.
    for (std::size_t i = 0; i < lines.size() && out.cards.size() < kMaxCards; ++i) {
        const ProLine& line = lines[i];
        if (line.name.empty() && line.number.empty()) continue;
        const auto number = tryReadHex(line.number);
        if (!number) {
            out.skipped.push_back({line.line, line.number});
            continue;
        }
        TInfoRow r;
        r.status = 1;
        r.name = line.name;
        // The value comes from the hexadecimal text; `format` only sets how the card is shown.
        r.number = *number;
        r.format = format;
        out.cards.push_back(std::move(r));
    }
    return out;
}

}  // namespace zr::cards
