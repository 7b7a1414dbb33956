#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app/TextPair.h"
#include "core/cards/CardRecord.h"

namespace zr::cards {

// The card table's columns, in order. Card list files hold the same eight cells per line.
enum CardColumn : int {
    kColStatus = 0,
    kColType = 1,
    kColName = 2,
    kColNumber = 3,
    kColFormat = 4,
    kColCategory = 5,
    kColMode = 6,
    kColLimit = 7,
};
inline constexpr int kCardColumns = 8;
using CardCells = std::array<std::string, kCardColumns>;

// The column titles in the current language.
CardCells cardColumnTitles();

// The name of a code in its value table in the current language; empty for a code the
// table does not have.
std::string valueName(std::span<const app::TextPair> table, int code);
// The code whose name the text is, in either language: a file saved in one language
// means the same when opened in the other.
std::optional<int> codeOfName(std::span<const app::TextPair> table, std::string_view text);

// The record as the table shows it: value names in the current language, the number in
// the record's form, the limit in decimal.
CardCells cardCells(const TInfoRow& record);
std::string cardCell(const TInfoRow& record, int column);

// A record from the cells of a table row or a card list file line. Status, type and
// category are 0 only when the cell names code 0; a format cell that names no format
// leaves hexadecimal; the number is read in that format. Category, limit (not clamped)
// and mode are read on fuel controllers only, and are 0 elsewhere. Nullopt when the
// number cell holds no number of that format (an empty one too).
std::optional<TInfoRow> recordFromCells(const CardCells& cells, bool fuelController);

// A decimal integer as the platform reads one (blanks, sign, "$"/"0x" hexadecimal);
// 0 for a text that is not one or does not fit in 32 bits.
int readInteger(std::string_view text);

}  // namespace zr::cards
