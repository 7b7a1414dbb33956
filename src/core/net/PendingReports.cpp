/*
 * Turns a list of tags into the lines of a tab-separated text file and back. Writing escapes the
 * executor, so that a tab or line end in it cannot break the layout; reading can therefore split
 * the text at LF first and unescape afterwards. A line that does not parse is put aside with its
 * number, and reading goes on with the next one. Saving writes the whole list each time, and an
 * empty list removes the file.
 */
#include "core/net/PendingReports.h"

#include <optional>
#include <system_error>

#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "core/platform/NumberText.h"

namespace zr::net {

namespace {

constexpr std::string_view kComment =
    "# Production reports not sent yet: serial, reports sent (of 3), executor";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A line longer than this is no line of ours (an executor name is short).
constexpr std::size_t kLongestLine = 4096;

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Undoes escaped(). A backslash at the very end or before a character other than t, r, n or
// backslash gives no value, and tagOf then refuses the whole line instead of guessing at the name.
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<PendingTag> tagOf(std::string_view line) {
    if (line.size() > kLongestLine) return std::nullopt;
    const auto first = line.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = line.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto serial = platform::parseDecimalDigits(line.substr(0, first), UINT32_MAX);
    // The limit passed is 2, not 3: a tag with all three reports sent no longer waits, so it has
    // no place in the file.
    const auto sent = platform::parseDecimalDigits(line.substr(first + 1, second - first - 1),
                                                   kReportsPerTag - 1);
    auto executor = unescaped(line.substr(second + 1));
    if (!serial || !sent || !executor || !platform::isValidUtf8(*executor)) return std::nullopt;
    return PendingTag{*serial, static_cast<int>(*sent), std::move(*executor)};
}

// What the log shows of a line it could not read: whole characters that can be
// printed, and not the whole of a long line.
std::string shown(std::string_view line) {
    constexpr std::size_t kShown = 80;
    std::string text =
        platform::isValidUtf8(line) ? std::string(line) : platform::cp1251ToUtf8(line);
    if (text.size() > kShown) {
        // The text is longer than 80 bytes here, so text[cut] exists. If a two-byte letter takes
        // bytes 79 and 80, text[80] is a continuation byte, cut steps back to 79 and the letter is
        // dropped whole.
        std::size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

}  // namespace

std::string pendingReportsText(const std::vector<PendingTag>& tags) {
    std::string text(kComment);
    text += "\r\n";
    for (const PendingTag& t : tags)
        text += std::to_string(t.serial) + '\t' + std::to_string(t.reportsSent) + '\t' +
                escaped(t.executor) + "\r\n";
    return text;
}

PendingReportsRead readPendingReports(std::string_view text) {
    PendingReportsRead read;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its LF: substr took all the rest, and removing text.size() ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        if (auto tag = tagOf(line))
            read.tags.push_back(std::move(*tag));
        else
            read.badLines.push_back(std::to_string(number) + ": " + shown(line));
    }
    return read;
}

bool savePendingReports(const std::filesystem::path& file, const std::vector<PendingTag>& tags,
                        std::string* error) {
    if (!tags.empty()) return platform::writeFileAtomically(file, pendingReportsText(tags), error);
    // Removing a file that does not exist sets no error code, so saving an empty list twice
    // succeeds both times.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec && error) *error = ec.message();
    return !ec;
}

}  // namespace zr::net
