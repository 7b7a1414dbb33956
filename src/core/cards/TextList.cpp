/*
 * Reads the older text list into cards and skipped rows. readTextList cuts the bytes into lines
 * and counts them, and cardOfLine splits each line into fields and returns either a card or the
 * unreadable number's text. The variant's type decides which of the two result lists the line
 * joins.
 */
#include "core/cards/TextList.h"

#include <optional>
#include <variant>
#include <vector>

#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"
#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {

constexpr std::size_t kLineBytes = 127;

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(';', start);
        // An empty field counts: "a;b;" gives three. Even an empty line gives one field, so
        // fields[0] exists in cardOfLine.
        fields.push_back(line.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

int modulo(int value, int m) {
    // The remainder of a negative value is negative in C++, so m is added: -1 modulo 3 gives 2.
    return ((value % m) + m) % m;
}

// The card of a line, or the number's text when it cannot be read.
std::variant<TInfoRow, std::string> cardOfLine(std::string_view line, bool fuel, int format) {
    const auto fields = fieldsOf(line);
    auto field = [&](std::size_t number) -> std::optional<std::string_view> {
        if (number > fields.size()) return std::nullopt;
        return fields[number - 1];
    };
    TInfoRow r;
    r.name = platform::cp1251ToUtf8(fields[0]);
    const auto text = field(fuel ? 7 : 3);
    const auto number = text ? tryParseCardNumberFixed(*text, format) : std::nullopt;
    // A missing number field gives an empty text, which skippedRowsText shows as "(no number)".
    if (!number) return platform::cp1251ToUtf8(text.value_or(std::string_view()));
    r.number = *number;
    r.format = format;
    if (!fuel) return r;
    // A fuel line that gets this far has a field 7, so fields 2 to 6 exist too, though they may be
    // empty.
    if (const auto f = field(2)) r.status = modulo(readInteger(*f), 2);
    if (const auto f = field(3)) r.category = modulo(readInteger(*f), 2);
    if (const auto f = field(4)) r.cardType = modulo(readInteger(*f), 2);
    if (const auto f = field(5)) r.limit = readInteger(*f);
    if (const auto f = field(6)) r.mode = modulo(readInteger(*f), 3);
    return r;
}

}  // namespace

ImportedCards readTextList(std::string_view bytes, bool fuel, int format) {
    ImportedCards out;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; out.cards.size() < kMaxCards;) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) break;
        // Counted before empty lines are passed over, so reported numbers match the file.
        ++lineNumber;
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // The cut is made on the Windows-1251 bytes, one per character, so it cannot split a
        // character. A number field beyond it is lost and the line is skipped.
        auto card = cardOfLine(line.substr(0, kLineBytes), fuel, format);
        if (auto* record = std::get_if<TInfoRow>(&card))
            out.cards.push_back(std::move(*record));
        else
            out.skipped.push_back({lineNumber, std::get<std::string>(std::move(card))});
    }
    return out;
}

}  // namespace zr::cards
