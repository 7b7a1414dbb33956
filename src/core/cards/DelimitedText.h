#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zr::cards {

using DelimitedRow = std::vector<std::string>;

// Lines of cells separated by `separator`, ended by CR LF. A cell that holds the
// separator, a double quote or a line break is written in double quotes, its quotes
// doubled.
std::string writeDelimited(const std::vector<DelimitedRow>& rows, char separator);

// The reverse: lines end at LF (a CR before it is dropped), cells in double quotes may
// hold separators, doubled quotes and line breaks. An empty last line (the file ends
// with a line end) gives no row. `firstLines`, when given, gets the line (from 1) on which
// each row starts: a quoted line break makes a row span lines.
std::vector<DelimitedRow> readDelimited(std::string_view text, char separator,
                                        std::vector<std::size_t>* firstLines = nullptr);

// A text file's bytes as UTF-8: taken as UTF-8 when they are valid UTF-8 (a byte order
// mark is dropped), else as Windows-1251.
std::string decodeTextFile(std::string_view bytes);

}  // namespace zr::cards
