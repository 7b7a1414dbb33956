// The file of production reports not sent yet: its lines written by hand, read back, and
// the lines that are no tag.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/net/PendingReports.h"
#include "core/platform/AtomicFile.h"
#include "support/TempDir.h"

namespace zr::net {
namespace {

const std::string kHeader =
    "# Production reports not sent yet: serial, reports sent (of 3), executor\r\n";

TEST(PendingReports, TheFileAsWrittenByHand) {
    const std::vector<PendingTag> tags = {
        {7900001, 0, "Цех 2"},
        {7900002, 2, "A\tB\\C\r\nD"},  // what would end a field or a line is escaped
        {4294967295u, 1, ""},
    };
    const std::string text = kHeader +
                             "7900001\t0\tЦех 2\r\n"
                             "7900002\t2\tA\\tB\\\\C\\r\\nD\r\n"
                             "4294967295\t1\t\r\n";
    EXPECT_EQ(pendingReportsText(tags), text);
    const PendingReportsRead read = readPendingReports(text);
    EXPECT_EQ(read.tags, tags);
    EXPECT_TRUE(read.badLines.empty());
    // A byte order mark and bare LF line ends, as an editor may leave them.
    const auto edited = readPendingReports("\xEF\xBB\xBF# note\n\n7900001\t0\tЦех 2\n");
    EXPECT_EQ(edited.tags, (std::vector<PendingTag>{tags[0]}));
    EXPECT_TRUE(edited.badLines.empty());
}

TEST(PendingReports, LinesThatAreNoTagAreNamedAndTheOthersKept) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"7900001\t3\tIvan", "7900001 3 Ivan"},         // three reports are all there are
        {"-1\t0\tIvan", "-1 0 Ivan"},                   // no sign
        {"4294967296\t0\tIvan", "4294967296 0 Ivan"},   // beyond 32 bits
        {"\t0\tIvan", " 0 Ivan"},                       // no serial
        {"7900001 0 Ivan", "7900001 0 Ivan"},           // no tabs
        {"7900001\t0", "7900001 0"},                    // no executor field
        {"7900001\t0\tIv\\an", "7900001 0 Iv\\an"},     // an escape that is none
        {"7900001\t0\tIvan\\", "7900001 0 Ivan\\"},     // cut in an escape
        {"7900001\t0\t\xD6\xE5\xF5", "7900001 0 Цех"},  // not UTF-8: shown from 1251
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto read = readPendingReports(kHeader + c.line + "\r\n7900009\t1\tAnna\r\n");
        EXPECT_EQ(read.tags, (std::vector<PendingTag>{{7900009, 1, "Anna"}}));
        EXPECT_EQ(read.badLines, std::vector<std::string>{std::string("2: ") + c.shown});
    }
    // A long line is shown cut, at a whole character.
    const auto read = readPendingReports(std::string(79, 'x') + "Ж\r\n");
    ASSERT_EQ(read.badLines.size(), 1u);
    EXPECT_EQ(read.badLines[0], "1: " + std::string(79, 'x'));
}

TEST(PendingReports, TheFileGoesWhenNothingWaits) {
    test::TempDir dir;
    const std::filesystem::path file = dir.file(kPendingReportsFileName);
    const std::vector<PendingTag> tags = {{7900001, 1, "Ivan"}};
    ASSERT_TRUE(savePendingReports(file, tags));
    std::string bytes;
    ASSERT_TRUE(platform::readWholeFile(file, bytes));
    EXPECT_EQ(readPendingReports(bytes).tags, tags);
    ASSERT_TRUE(savePendingReports(file, {}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(savePendingReports(file, {}));  // nothing to remove is no failure
    std::string error;
    EXPECT_FALSE(
        savePendingReports(dir.file("none/" + std::string(kPendingReportsFileName)), tags, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zr::net
