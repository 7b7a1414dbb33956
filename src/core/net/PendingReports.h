#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr::net {

// The production reports of written tags that have not all gone out when the program
// ends: kept in the program folder and sent first at the next start, so that the
// production database never misses a tag.
inline constexpr const char* kPendingReportsFileName = "PendingReports.txt";
inline constexpr int kReportsPerTag = 3;  // registration, programming started, finished

struct PendingTag {
    std::uint32_t serial = 0;
    int reportsSent = 0;   // of its three, in their order: the next one is this
    std::string executor;  // who programmed the tag
    bool operator==(const PendingTag&) const = default;
};

// The file: UTF-8, CR LF, a comment line, then one line per tag in the order the tags are
// reported: serial, reports sent, executor, separated by tabs. A tab, CR, LF or
// backslash in the executor is written as \t, \r, \n or \\.
std::string pendingReportsText(const std::vector<PendingTag>& tags);

struct PendingReportsRead {
    std::vector<PendingTag> tags;
    // Lines that are no tag, as "N: text" (N from 1), for the log.
    std::vector<std::string> badLines;
};
// Reads what pendingReportsText wrote (a byte order mark and LF line ends allowed);
// comment lines (#) and blank lines are skipped.
PendingReportsRead readPendingReports(std::string_view text);

// Writes the file atomically; with no tag left it removes the file. False with `error`
// set when the file could not be written or removed.
bool savePendingReports(const std::filesystem::path& file, const std::vector<PendingTag>& tags,
                        std::string* error = nullptr);

}  // namespace zr::net
