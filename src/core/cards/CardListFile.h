#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cards/CardCells.h"
#include "core/cards/CardList.h"
#include "core/cards/ImportedCards.h"

namespace zr::cards {

// The card list file: the card table as ";"-delimited text, the title row first, then one
// line of eight cells per card (CardCells). Written in Windows-1251 with CR LF; read as
// UTF-8 when it is valid UTF-8, else as Windows-1251.
struct CardListFile {
    CardCells titles;                // the first line; it replaces the titles shown
    std::vector<CardCells> rows;     // one per further line; missing cells are empty
    std::vector<std::size_t> lines;  // the file line each row starts on, from 1
};

inline constexpr char kCardListSeparator = ';';

// Nullopt for a file without a single line ("File is empty").
std::optional<CardListFile> readCardListFile(std::string_view bytes);
std::string writeCardListFile(const CardCells& titles, const CardList& list);

// The records of the rows (recordFromCells), at most `room` of them. A row whose number
// cannot be read is left out and named by its line in `lines` (row i is line i + 1 when
// no lines are given); a row whose cells are all empty holds no card and is passed over.
ImportedCards recordsFromRows(const std::vector<CardCells>& rows, bool fuelController,
                              std::size_t room = kMaxCards,
                              const std::vector<std::size_t>& lines = {});
// The same for the rows of a card list file.
ImportedCards recordsFromFile(const CardListFile& file, bool fuelController,
                              std::size_t room = kMaxCards);

}  // namespace zr::cards
