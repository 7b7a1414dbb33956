/*
 * Covers the command line of the configurator and the table of its captions. parseStartOptions
 * returns the options, or nothing together with an error text for arguments it cannot use; words
 * it does not know are let through. The caption test walks the whole table, so a new entry is
 * checked without a change here.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/app/CaptionTable.h"
#include "core/app/StartOptions.h"

namespace zr::app {
namespace {

// The mode word counts only as the first argument and only in lower case. "Write" or a word in
// second place is no error: parsing succeeds and no mode is set.
TEST(StartOptions, ModeWordIsFirstAndExact) {
    std::string error;
    struct Case {
        std::vector<std::string> args;
        bool write, decode;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"write"}, true, false},
        {{"decode"}, false, true},
        {{"Write"}, false, false},
        {{"DECODE"}, false, false},
        {{"other", "write"}, false, false},
        {{"decode", "extra"}, false, true},
    };
    for (const auto& c : cases) {
        const auto o = parseStartOptions(c.args, error);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->writeMode, c.write);
        EXPECT_EQ(o->decoderMenu, c.decode);
    }
}

// The delay is in milliseconds and belongs to the screenshot: it is refused without a folder, as
// is a delay that is not a number.
TEST(StartOptions, Screenshot) {
    std::string error;
    auto o = parseStartOptions({"--screenshot", "/tmp/shots", "--delay", "1500"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->screenshotFolder, "/tmp/shots");
    EXPECT_EQ(o->screenshotDelayMs, 1500);
    EXPECT_FALSE(parseStartOptions({"--screenshot"}, error));
    EXPECT_EQ(error, "--screenshot needs a value");
    EXPECT_FALSE(parseStartOptions({"--screenshot", "d", "--delay", "soon"}, error));
    EXPECT_FALSE(parseStartOptions({"--delay", "10"}, error));
}

// An option that needs a value takes the next argument as it stands, so "--help" after
// --screenshot is a folder name and shows no help. The arguments are also kept unchanged, for
// handing to a new process.
TEST(StartOptions, HelpVersionAndTheWordsForARestart) {
    std::string error;
    struct Case {
        std::vector<std::string> args;
        bool help, version;
    };
    const Case cases[] = {
        {{"--help"}, true, false},
        {{"-h"}, true, false},
        {{"decode", "--version"}, false, true},
        {{"--screenshot", "--help"}, false, false},  // the folder's name
        {{"write"}, false, false},
    };
    for (const auto& c : cases) {
        const auto o = parseStartOptions(c.args, error);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->help, c.help) << c.args.front();
        EXPECT_EQ(o->version, c.version) << c.args.front();
        EXPECT_EQ(o->arguments, c.args);
    }
}

TEST(CaptionTable, EveryEntryHasBothTextsAndListsKeepTheirLength) {
    std::set<std::pair<std::string, int>> seen;
    for (const auto& e : captionEntries()) {
        ASSERT_TRUE(e.text.ru && e.text.en) << e.object;
        // The key joins the object name, one character for the kind and the index. insert reports
        // false for a key it already holds, which exposes two captions for the same place.
        EXPECT_TRUE(seen.insert({std::string(e.object) + char('0' + int(e.kind)), e.index}).second)
            << "twice: " << e.object;
    }
    // An item with both texts in each position gives the list the same length in either language,
    // so an index stays valid across a switch.
    for (const auto& list : captionLists())
        for (const auto& item : list.items) ASSERT_TRUE(item.ru && item.en) << list.object;
}

}  // namespace
}  // namespace zr::app
