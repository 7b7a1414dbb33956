// The help file download against a help server on the loopback address.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NetFixture.h"
#include "core/net/HelpFile.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace zr::net {
namespace {

namespace fs = std::filesystem;
using test::CaptureLog;
using test::TestHttpServer;

// Runs updateHelpFile against HTTP servers on the loopback address and checks its effects
// together: the returned HelpUpdate, the help file on disk, the temporary file beside it, and the
// log lines with their colours. A test first sets what the server answers and what lies in the
// folder, then updates, then reads all of that back. The fixture gives each test a new folder, log
// and server, so nothing carries over between tests. Tests for bad servers start their own and
// leave the shared one alone.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the update under test touches it. Existing content is replaced.
void writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Turns each log line into its text plus a colour mark, so one vector comparison checks wording,
// colour, order and number of lines. A colour other than error or success adds no mark.
std::vector<std::string> texts(const CaptureLog& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        out.push_back(l.text + (l.colour == app::kLogError     ? " [red]"
                                : l.colour == app::kLogSuccess ? " [green]"
                                                               : ""));
    return out;
}

class HelpDownload : public test::NetTest {
  protected:
    fs::path help() const { return fs::path(folder.path()) / kHelpFileName; }
    fs::path temp() const { return fs::path(folder.path()) / kHelpTempName; }
    // The null pointer stands where the cancel test passes its flag, so these updates run without
    // one.
    HelpUpdate update(const std::string& host) {
        return updateHelpFile(folder.path(), host, log, {shortWaits(), nullptr});
    }

    test::TempDir folder;
    CaptureLog log;
    TestHttpServer server;
};

TEST_F(HelpDownload, ReplacesTheHelpFileWithWhatTheServerSent) {
    // Several pieces' worth, with every byte value.
    std::string manual;
    // Since 7 is odd, any 256 consecutive values of i give 256 different bytes: 0, 7, 14 and so
    // on, with i = 37 giving 259 % 256 = 3. The largest product is about 22 million, well within
    // int.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) manual += static_cast<char>(i * 7 % 256);
    server.answer(kHelpServerPath, 200, manual);
    writeFile(help(), "old manual");
    EXPECT_EQ(update(server.address()), HelpUpdate::Replaced);
    EXPECT_EQ(contentOf(help()), manual);
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_EQ(texts(log), std::vector<std::string>{"Update completed successfully [green]"});
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The path is spelled out here while the server is set up with kHelpServerPath, so a changed
    // constant fails this line.
    EXPECT_EQ(seen[0].target, "/public-docs/peripheral/conf/Help_RIDI_Duru_RUZE_Rade.chm");
    EXPECT_EQ(seen[0].userAgent, "ZRCP_ZRFP_Conf");
}

// A help file is never empty: an empty answer is the server's fault, and the manual the
// user has is worth more than nothing.
TEST_F(HelpDownload, AnEmptyAnswerIsRefusedAndTheOldFileKept) {
    server.answer(kHelpServerPath, 200, "");
    writeFile(help(), "old manual");
    // With a leftover already in place, the check below shows that a refused answer also clears
    // what an earlier run left behind.
    writeFile(temp(), "left from an earlier attempt");
    EXPECT_EQ(update(server.address()), HelpUpdate::Empty);
    EXPECT_EQ(contentOf(help()), "old manual");
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_EQ(texts(log), std::vector<std::string>{"Empty server response [red]"});
}

TEST_F(HelpDownload, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TestHttpServer notFound;  // knows no help file
    TestHttpServer broken;
    broken.handle(kHelpServerPath, [](const httplib::Request&, httplib::Response& res) {
        // Says 1000 bytes, sends half, hangs up.
        res.set_content_provider(1000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // A second call comes with offset 500. Returning false makes
                                     // httplib drop the connection, so the client holds 500 of the
                                     // 1000 announced bytes.
                                     if (offset > 0) return false;
                                     sink.write(std::string(500, 'h').data(), 500);
                                     return true;
                                 });
    });
    TestHttpServer refusing;
    refusing.answer(kHelpServerPath, 500, "server trouble");
    test::SilentServer silent;
    // Each row pairs a host with the outcome and the single log line it must give. The servers are
    // declared before the table and so stay up for the whole loop.
    const struct {
        std::string host;
        HelpUpdate outcome;
        std::string line;
    } cases[] = {
        {notFound.address(), HelpUpdate::NotFound, "File not found - 404 [red]"},
        {broken.address(), HelpUpdate::Failed, "Error 18 while receiving the response [red]"},
        {refusing.address(), HelpUpdate::Refused, "Server error - 500 [red]"},
        {test::closedAddress(), HelpUpdate::Failed,
         "Error 7 while establishing the connection [red]"},
        {silent.address(), HelpUpdate::Failed, "Error 28 while sending data [red]"},
        {"", HelpUpdate::NotConfigured, "The help server is not configured [red]"},
        {"127.0.0.1/docs", HelpUpdate::BadAddress, "Invalid server address - 127.0.0.1/docs [red]"},
    };
    for (const auto& c : cases) {
        // The old manual is written anew and the log is new for each row, so a row that damages
        // the file cannot affect the next one.
        writeFile(help(), "old manual");
        CaptureLog caseLog;
        EXPECT_EQ(updateHelpFile(folder.path(), c.host, caseLog, {shortWaits(), nullptr}),
                  c.outcome)
            << c.host;
        EXPECT_EQ(contentOf(help()), "old manual") << c.host;
        EXPECT_FALSE(fs::exists(temp())) << c.host;
        EXPECT_EQ(texts(caseLog), std::vector<std::string>{c.line}) << c.host;
    }
}

TEST_F(HelpDownload, AHelpFileThatCannotBeReplacedStaysAndTheDownloadIsKept) {
    server.answer(kHelpServerPath, 200, "new manual");
    // A folder of that name with something in it cannot be replaced by a file.
    fs::create_directory(help());
    writeFile(help() / "page.htm", "x");
    EXPECT_EQ(update(server.address()), HelpUpdate::OldFileHeld);
    const auto lines = texts(log);
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the line is left open and printed on failure.
    EXPECT_EQ(lines[0].rfind("Deleting old file - ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("[red]"), std::string::npos);
    EXPECT_EQ(lines[1], "Close the help file [green]");
    EXPECT_TRUE(fs::exists(help() / "page.htm"));
    // Unlike the failures above, this one keeps the temporary file, which holds the complete
    // download.
    EXPECT_EQ(contentOf(temp()), "new manual");
}

TEST_F(HelpDownload, AFolderThatTakesNoFileIsAnUpdateError) {
    server.answer(kHelpServerPath, 200, "new manual");
    // This folder is never created, so the temporary file cannot be opened in it.
    const fs::path missing = fs::path(folder.path()) / "gone";
    EXPECT_EQ(updateHelpFile(missing, server.address(), log, {shortWaits(), nullptr}),
              HelpUpdate::NoTempFile);
    EXPECT_EQ(texts(log),
              std::vector<std::string>{"Update error - No such file or directory [red]"});
    // No request arrives, which means the temporary file is opened before the server is contacted.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HelpDownload, ACancelledDownloadEndsQuietly) {
    test::SilentServer silent;
    // The flag is set before the call, so this covers a cancel that is already pending, not one
    // that arrives during a transfer.
    std::atomic<bool> cancel{true};
    writeFile(help(), "old manual");
    NetTimeouts patient;  // the full 30 s: only the cancel can end it soon
    EXPECT_EQ(updateHelpFile(folder.path(), silent.address(), log, {patient, &cancel}),
              HelpUpdate::Cancelled);
    // A cancel writes nothing to the log, whereas each failing row above logs a red line.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(contentOf(help()), "old manual");
    EXPECT_FALSE(fs::exists(temp()));
}

}  // namespace
}  // namespace zr::net
