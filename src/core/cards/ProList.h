#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cards/CardList.h"
#include "core/cards/ImportedCards.h"

namespace zr::cards {

// The server software's list "CardListPRO.csv": one line per card, no title, the name
// and the number in lowercase hexadecimal, separated by ";".
inline constexpr const char* kProListFile = "CardListPRO.csv";

std::string writeProList(const CardList& list);

// The separator of a list written by other software, from its first two lines: of
// , ; # tab | @ * - + & (in this order) the one that occurs equally often in both lines
// and most often, the earlier one on a tie; ";" when none does.
char detectProSeparator(std::string_view firstLine, std::string_view secondLine);

// Name and number text of each line. `separator` fixes the separator; without it the
// separator is recognised from the first two lines. Nullopt for an empty file.
struct ProLine {
    std::string name;
    std::string number;
    std::size_t line = 0;  // the file line the card starts on, from 1
};
std::optional<std::vector<ProLine>> readProList(std::string_view bytes,
                                                std::optional<char> separator);

// The cards of a list: allowed cards of type card, driver category, limit 0, one-time,
// shown in `format` (the device's default card format). The numbers are hexadecimal
// whatever that format, as the list defines them; a line whose number cannot be read is
// left out and named, a line with neither name nor number is passed over.
ImportedCards recordsFromProList(const std::vector<ProLine>& lines, int format);

}  // namespace zr::cards
