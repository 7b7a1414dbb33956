/*
 * Reads a card file of any of three kinds into one card list. cardFileKindOf picks the kind from
 * the name and the first line, and importCardFile takes that kind, hands the bytes to the matching
 * reader and reports the rows left out. The kind is passed in rather than worked out again, so
 * both calls should get the same bytes.
 */
#include "core/cards/CardFileImport.h"

#include <algorithm>
#include <cctype>

#include "core/cards/CardListFile.h"
#include "core/cards/DelimitedText.h"
#include "core/cards/ProList.h"
#include "core/cards/TextList.h"

namespace zr::cards {

namespace {

// The size test comes first, since stepping back from the end of a shorter name would leave the
// string.
bool endsWithNoCase(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(),
                      name.end() - static_cast<std::ptrdiff_t>(ending.size()), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

CardFileKind cardFileKindOf(std::string_view fileName, std::string_view bytes) {
    if (endsWithNoCase(fileName, ".txt")) return CardFileKind::TextList;
    // Only the first line is decoded; a file without a line end counts as one line.
    const std::string text =
        decodeTextFile(bytes.substr(0, std::min(bytes.find('\n'), bytes.size())));
    const auto rows = readDelimited(text, kCardListSeparator);
    // Two cells in the first line give ProList, eight give CardList. Content with no rows gives
    // ProList as well.
    return !rows.empty() && rows.front().size() >= 3 ? CardFileKind::CardList
                                                     : CardFileKind::ProList;
}

namespace {

// Each reader gets only the part of the context it uses: a ProList has no use for the controller
// flag, and a CardList is not given the default format.
std::optional<ImportedCards> importRows(CardFileKind kind, std::string_view bytes,
                                        const CardFileContext& c) {
    switch (kind) {
        case CardFileKind::TextList:
            // For a text list the empty file is caught here; the other two kinds pass on the empty
            // result of their readers.
            if (bytes.empty()) return std::nullopt;
            return readTextList(bytes, c.fuelController, c.defaultFormat);
        case CardFileKind::ProList: {
            const auto lines = readProList(bytes, std::nullopt);
            if (!lines) return std::nullopt;
            return recordsFromProList(*lines, c.defaultFormat);
        }
        case CardFileKind::CardList: {
            const auto file = readCardListFile(bytes);
            if (!file) return std::nullopt;
            return recordsFromFile(*file, c.fuelController);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<CardList> importCardFile(CardFileKind kind, std::string_view bytes,
                                       const CardFileContext& c, app::Log& log) {
    auto imported = importRows(kind, bytes, c);
    if (!imported) return std::nullopt;
    // Skipped rows do not fail the import: the remaining cards are still returned. A nullopt
    // result logs nothing here, so telling the user is left to the caller.
    if (!imported->skipped.empty()) log.error(skippedRowsText(imported->skipped));
    // A member of a local is not moved by a plain return, so the move is spelt out to avoid
    // copying the list.
    return std::move(imported->cards);
}

}  // namespace zr::cards
