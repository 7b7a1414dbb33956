#include "core/cards/TextList.h"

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
        fields.push_back(line.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

int modulo(int value, int m) {
    return ((value % m) + m) % m;
}

TInfoRow cardOfLine(std::string_view line, bool fuel, int format) {
    const auto fields = fieldsOf(line);
    auto field = [&](std::size_t number) -> std::optional<std::string_view> {
        if (number > fields.size()) return std::nullopt;
        return fields[number - 1];
    };
    TInfoRow r;
    r.name = platform::cp1251ToUtf8(fields[0]);
    const std::size_t numberField = fuel ? 7 : 3;
    if (const auto number = field(numberField)) {
        r.number = parseCardNumberFixed(*number, format);
        r.format = format;
    }
    if (!fuel) return r;
    if (const auto f = field(2)) r.status = modulo(readInteger(*f), 2);
    if (const auto f = field(3)) r.category = modulo(readInteger(*f), 2);
    if (const auto f = field(4)) r.cardType = modulo(readInteger(*f), 2);
    if (const auto f = field(5)) r.limit = readInteger(*f);
    if (const auto f = field(6)) r.mode = modulo(readInteger(*f), 3);
    return r;
}

}  // namespace

CardList readTextList(std::string_view bytes, bool fuel, int format) {
    CardList list;
    for (std::size_t start = 0; list.size() < kMaxCards;) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) break;
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        list.push_back(cardOfLine(line.substr(0, kLineBytes), fuel, format));
        start = end + 1;
    }
    return list;
}

}  // namespace zr::cards
