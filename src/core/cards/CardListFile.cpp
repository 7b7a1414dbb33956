/*
 * Converts between the bytes of a card list file and card records, in two stages each way. Reading
 * first splits the text into rows of fixed-width cells, with the title row set apart, and only
 * then turns rows into records, so the cells can be used without being parsed. Writing runs the
 * other way, from records to cells to one encoded text.
 */
#include "core/cards/CardListFile.h"

#include <algorithm>

#include "core/cards/DelimitedText.h"
#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {

CardCells cellsOf(DelimitedRow&& row) {
    CardCells cells;
    // Cells past the width of CardCells are dropped, and a short row leaves the rest empty.
    for (std::size_t c = 0; c < cells.size() && c < row.size(); ++c) cells[c] = std::move(row[c]);
    return cells;
}

DelimitedRow rowOf(const CardCells& cells) {
    return DelimitedRow(cells.begin(), cells.end());
}

}  // namespace

std::optional<CardListFile> readCardListFile(std::string_view bytes) {
    std::vector<std::size_t> lines;
    auto rows = readDelimited(decodeTextFile(bytes), kCardListSeparator, &lines);
    if (rows.empty()) return std::nullopt;
    CardListFile file;
    file.titles = cellsOf(std::move(rows.front()));
    file.rows.reserve(rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) file.rows.push_back(cellsOf(std::move(rows[i])));
    // The title's line is dropped like its row, so lines[i] belongs to rows[i].
    file.lines.assign(lines.begin() + 1, lines.end());
    return file;
}

std::string writeCardListFile(const CardCells& titles, const CardList& list) {
    std::vector<DelimitedRow> rows;
    rows.reserve(list.size() + 1);
    rows.push_back(rowOf(titles));
    for (const TInfoRow& record : list) rows.push_back(rowOf(cardCells(record)));
    return platform::utf8ToCp1251(writeDelimited(rows, kCardListSeparator));
}

ImportedCards recordsFromRows(const std::vector<CardCells>& rows, bool fuel, std::size_t room,
                              const std::vector<std::size_t>& lines) {
    ImportedCards out;
    const std::size_t n = std::min(room, kMaxCards);
    out.cards.reserve(std::min(rows.size(), n));
    // Only accepted cards count against n, so blank or unreadable rows do not use up room. Rows
    // after the last card that fits are not examined, nor reported as skipped.
    for (std::size_t i = 0; i < rows.size() && out.cards.size() < n; ++i) {
        const CardCells& cells = rows[i];
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
            continue;
        if (auto record = recordFromCells(cells, fuel))
            out.cards.push_back(std::move(*record));
        else
            out.skipped.push_back({i < lines.size() ? lines[i] : i + 1, cells[kColNumber]});
    }
    return out;
}

ImportedCards recordsFromFile(const CardListFile& file, bool fuel, std::size_t room) {
    return recordsFromRows(file.rows, fuel, room, file.lines);
}

}  // namespace zr::cards
