/*
 * Builds the log line for the rows an import left out. skippedRowsText joins line numbers and
 * number texts, passing each text through shownText, which bounds its length and keeps control
 * characters out of the log.
 */
#include "core/cards/ImportedCards.h"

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
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. Only
        // starts are counted, so a Cyrillic letter of two bytes counts once.
        const bool starts = (byte & 0xC0) != 0x80;
        // The count is tested before it grows: a text of exactly 24 characters is returned whole,
        // and the start of a 25th ends it with the ellipsis.
        if (starts && characters++ == kTextShown) return out + "…";
        out += byte < 0x20 || byte == 0x7F ? '?' : text[i];
    }
    return out;
}

}  // namespace

std::string skippedRowsText(const std::vector<SkippedRow>& skipped) {
    if (skipped.empty()) return {};
    std::string text = app::tr2("Пропущены строки с нечитаемым номером карты (",
                                "Rows with an unreadable card number skipped (");
    text += std::to_string(skipped.size()) + "):";
    const char* line = app::tr2("строка", "line");
    for (std::size_t i = 0; i < skipped.size() && i < kRowsNamed; ++i) {
        text += i == 0 ? " " : ", ";
        text += line;
        text += ' ' + std::to_string(skipped[i].line) + ' ';
        text += skipped[i].number.empty() ? app::tr2("(нет номера)", "(no number)")
                                          : '"' + shownText(skipped[i].number) + '"';
    }
    // With 12 rows, ten are named and " and 2 more" follows; with exactly ten, nothing is added.
    if (skipped.size() > kRowsNamed) {
        text += app::tr2(" и ещё ", " and ");
        text += std::to_string(skipped.size() - kRowsNamed);
        text += app::tr2("", " more");
    }
    return text;
}

}  // namespace zr::cards
