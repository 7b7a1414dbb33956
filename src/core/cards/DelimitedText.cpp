/*
 * Turns rows of cells into delimited text and back, and turns a file's raw bytes into UTF-8.
 * writeDelimited and readDelimited share one quoting rule, so text written with one separator must
 * be read with the same one. Reading is a single pass over the text with two states, plain and
 * inside quotes. A file's bytes go through decodeTextFile before readDelimited sees them.
 */
#include "core/cards/DelimitedText.h"

#include <algorithm>

#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {

bool needsQuotes(const std::string& cell, char separator) {
    return cell.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos;
}

}  // namespace

std::string writeDelimited(const std::vector<DelimitedRow>& rows, char separator) {
    std::string out;
    for (const DelimitedRow& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The separator goes before each cell but the first, so none trails. A row without
            // cells still writes its CR LF and reads back as a row with one empty cell.
            if (c > 0) out += separator;
            const std::string& cell = row[c];
            if (!needsQuotes(cell, separator)) {
                out += cell;
                continue;
            }
            out += '"';
            for (char ch : cell) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

std::vector<DelimitedRow> readDelimited(std::string_view text, char separator,
                                        std::vector<std::size_t>* firstLines) {
    std::vector<DelimitedRow> rows;
    if (firstLines) firstLines->clear();
    DelimitedRow row;
    std::string cell;
    bool quoted = false;       // inside a quoted cell
    bool lineStarted = false;  // the current line holds something, if only an empty cell
    std::size_t line = 1;      // the line being read
    std::size_t rowLine = 1;   // the line the current row started on
    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
    };
    // The CR of a CR LF pair arrives as ordinary cell text, so it is taken off here, before the
    // cell is stored.
    auto endLine = [&] {
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        endCell();
        rows.push_back(std::move(row));
        if (firstLines) firstLines->push_back(rowLine);
        row.clear();
        lineStarted = false;
    };
    const char plainEnds[] = {separator, '"', '\n', '\0'};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch != '"') {
                const std::size_t end = std::min(text.find('"', i), text.size());
                const std::string_view part = text.substr(i, end - i);
                line += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
                cell.append(part);
                i = end - 1;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (ch == '\n') {
            endLine();
            // Both counters move together here, so quoted breaks already counted are included.
            rowLine = ++line;
            continue;
        }
        lineStarted = true;
        if (ch == separator) {
            // A separator as the last character leaves an empty cell, which endLine still adds:
            // "a;" gives two cells.
            endCell();
        } else if (ch == '"' && cell.empty()) {
            // A quote opens a quoted cell only while the cell is empty. Later in a cell, as in
            // 5"x, it is kept as text.
            quoted = true;
        } else {
            // A run of plain characters at once.
            const std::size_t end =
                std::min(text.find_first_of(std::string_view(plainEnds, 3), i + 1), text.size());
            cell.append(text.substr(i, end - i));
            i = end - 1;
        }
    }
    // Takes the last line when it has no LF, including one whose quote was never closed.
    if (lineStarted || quoted) endLine();
    return rows;
}

std::string decodeTextFile(std::string_view bytes) {
    if (platform::isValidUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return std::string(bytes);
    }
    return platform::cp1251ToUtf8(bytes);
}

}  // namespace zr::cards
