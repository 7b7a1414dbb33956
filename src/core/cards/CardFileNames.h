#pragma once

#include <cstdint>
#include <string>

namespace zr::cards {

// The card list file of a device family: its name in the program folder and the filter
// of its dialogs ("description (patterns)").
struct CardListFileNames {
    const char* defaultName;  // "CardListVURE.csv" or "CardListROZU.csv"
    const char* filter;
};
CardListFileNames cardListFileNames(std::uint8_t typeCode);

// The text list's dialog.
inline constexpr const char* kTextListName = "CardList.txt";
inline constexpr const char* kTextListFilter = "TXT files (*.txt *.TXT)";

// A chosen name that does not end with ".csv" (compared case-sensitively) gets it.
std::string withCsvEnding(std::string name);

}  // namespace zr::cards
