#include "core/cards/CardListFile.h"

#include <algorithm>

#include "core/cards/DelimitedText.h"
#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {

CardCells cellsOf(DelimitedRow&& row) {
    CardCells cells;
    for (std::size_t c = 0; c < cells.size() && c < row.size(); ++c) cells[c] = std::move(row[c]);
    return cells;
}

DelimitedRow rowOf(const CardCells& cells) {
    return DelimitedRow(cells.begin(), cells.end());
}

}  // namespace

std::optional<CardListFile> readCardListFile(std::string_view bytes) {
    auto rows = readDelimited(decodeTextFile(bytes), kCardListSeparator);
    if (rows.empty()) return std::nullopt;
    CardListFile file;
    file.titles = cellsOf(std::move(rows.front()));
    file.rows.reserve(rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) file.rows.push_back(cellsOf(std::move(rows[i])));
    return file;
}

std::string writeCardListFile(const CardCells& titles, const CardList& list) {
    std::vector<DelimitedRow> rows;
    rows.reserve(list.size() + 1);
    rows.push_back(rowOf(titles));
    for (const TInfoRow& record : list) rows.push_back(rowOf(cardCells(record)));
    return platform::utf8ToCp1251(writeDelimited(rows, kCardListSeparator));
}

CardList recordsFromRows(const std::vector<CardCells>& rows, bool fuel, std::size_t room) {
    CardList list;
    const std::size_t n = std::min({rows.size(), room, kMaxCards});
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(recordFromCells(rows[i], fuel));
    return list;
}

}  // namespace zr::cards
