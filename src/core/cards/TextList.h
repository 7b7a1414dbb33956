#pragma once

#include <string_view>

#include "core/cards/ImportedCards.h"

namespace zr::cards {

// The older text list "*.txt" (read only): Windows-1251 lines ended by LF (a CR before it
// is dropped), of which only the first 127 bytes count; a last line without LF is not
// read. Fields are separated by ";".
//   card readers and the tag reader: 1 name, 3 number (allowed card, driver, one-time)
//   fuel controllers: 1 name, 2 status, 3 category, 4 type, 5 limit, 6 mode, 7 number
// Status, category and type count modulo 2 and mode modulo 3. The number is read in the
// device's default format (parseCardNumberFixed), which becomes the card's format. A
// line whose number cannot be read (or that has no number field) is left out and named;
// an empty line is passed over. At most 10000 cards; the rest are dropped.
ImportedCards readTextList(std::string_view bytes, bool fuelController, int defaultFormat);

}  // namespace zr::cards
