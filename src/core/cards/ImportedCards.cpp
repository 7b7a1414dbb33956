#include "core/cards/ImportedCards.h"

#include <cstdio>

#include "core/app/Language.h"

namespace zr::cards {

namespace {

constexpr std::size_t kRowsNamed = 10;
constexpr std::size_t kTextShown = 24;  // characters of a number's text

// At most kTextShown characters of a UTF-8 text, cut between characters; control
// characters show as "?" so that the log line stays one line.
std::string shownText(const std::string& text) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool starts = (byte & 0xC0) != 0x80;
        if (starts && characters++ == kTextShown) return out + "…";
        out += byte < 0x20 || byte == 0x7F ? '?' : text[i];
    }
    return out;
}

}  // namespace

std::string skippedRowsText(const std::vector<SkippedRow>& skipped) {
    if (skipped.empty()) return {};
    char head[160];
    std::snprintf(head, sizeof head,
                  app::tr2("Пропущены строки с нечитаемым номером карты (%zu):",
                           "Rows with an unreadable card number skipped (%zu):"),
                  skipped.size());
    std::string text = head;
    const char* line = app::tr2("строка", "line");
    for (std::size_t i = 0; i < skipped.size() && i < kRowsNamed; ++i) {
        text += i == 0 ? " " : ", ";
        text += line;
        text += ' ' + std::to_string(skipped[i].line) + ' ';
        text += skipped[i].number.empty() ? app::tr2("(нет номера)", "(no number)")
                                          : '"' + shownText(skipped[i].number) + '"';
    }
    if (skipped.size() > kRowsNamed) {
        char more[64];
        std::snprintf(more, sizeof more, app::tr2(" и ещё %zu", " and %zu more"),
                      skipped.size() - kRowsNamed);
        text += more;
    }
    return text;
}

}  // namespace zr::cards
