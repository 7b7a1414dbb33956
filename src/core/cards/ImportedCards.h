#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/cards/CardList.h"

namespace zr::cards {

// A row of a card file that was left out because its card number cannot be read: a
// file never brings in a card 0 that it does not hold.
struct SkippedRow {
    std::size_t line = 0;  // the file's line, from 1
    std::string number;    // the number's text as the file holds it (UTF-8)
    bool operator==(const SkippedRow&) const = default;
};

// The cards a file brought in and the rows it left out.
struct ImportedCards {
    CardList cards;
    std::vector<SkippedRow> skipped;
};

// One line that names the rows left out (line and text, or that it has no number; the
// first ten of them, then how many more), for the log in red; empty when none was.
std::string skippedRowsText(const std::vector<SkippedRow>& skipped);

}  // namespace zr::cards
