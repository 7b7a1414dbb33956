// The production reports when the database misbehaves: an answer cut off as the server
// hangs up, a server that never answers while the program is ending, and the reports
// left then, kept for the next start.
#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "NetFixture.h"
#include "core/net/ProductionReport.h"
#include "core/net/ReportQueue.h"
#include "core/platform/AtomicFile.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace zr::net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CaptureLog;
using test::TestHttpServer;

class ReportFaults : public test::NetTest {
  protected:
    // Time-outs that a silent server never reaches while a test runs.
    static NetTimeouts patient() {
        NetTimeouts t;
        t.connect = 600s;
        t.idle = 600s;
        return t;
    }
    static std::vector<PendingTag> pendingIn(const fs::path& file) {
        std::string bytes;
        if (!platform::readWholeFile(file, bytes)) return {};
        return readPendingReports(bytes).tags;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) out.push_back(l.text);
        return out;
    }
    CaptureLog log;
};

TEST_F(ReportFaults, AnAnswerCutOffMidwayIsAFailureAndTheQueueGoesOn) {
    TestHttpServer server;
    server.handle("/prog.ashx", [](const httplib::Request&, httplib::Response& res) {
        // Promises 100 bytes, sends "OK" and hangs up: the confirmation never came whole.
        res.set_content_provider(100, "text/plain",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     sink.write("OK", 2);
                                     return true;
                                 });
    });
    {
        ReportQueue queue(server.address(), "Ivan", log, shortWaits());
        queue.reportTag(7900001);
        queue.reportTag(7900002);
        queue.waitUntilIdle();
    }
    const std::string cut = "Error 18 while receiving the response";
    EXPECT_EQ(texts(), (std::vector<std::string>{cut, cut, cut, "Прошивающий: Ivan -> 7900001", cut,
                                                 cut, cut, "Прошивающий: Ivan -> 7900002"}));
    EXPECT_EQ(server.requests().size(), 6u);
}

// Each report alone may wait the full time-outs for a silent server; at exit, all of
// them together get one short grace, and what was given up is named.
TEST_F(ReportFaults, AtExitASilentServerGetsOneGraceAndTheUnsentTagsAreLogged) {
    test::SilentServer silent;
    NetTimeouts patient;
    patient.connect = 600s;
    patient.idle = 600s;
    {
        ReportQueue queue(silent.address(), "Ivan", log, patient, 300ms);
        queue.reportTag(7900001);
        queue.reportTag(7900002);
        queue.reportTag(7900003);
    }
    // Ten minutes per report would have kept the test here for an hour and a half; the
    // queue gave up instead, without a failure line for each report.
    EXPECT_EQ(
        texts(),
        (std::vector<std::string>{"Reports not sent at exit, tags: 7900001, 7900002, 7900003"}));
    EXPECT_EQ(log.lines().front().colour, app::kLogError);
}

TEST_F(ReportFaults, AtExitAnAnsweringServerStillGetsEveryReport) {
    TestHttpServer server;
    server.answer("/prog.ashx", 200, "OK");
    {
        ReportQueue queue(server.address(), "Ivan", log, shortWaits());
        for (std::uint32_t s = 7900001; s <= 7900004; ++s) queue.reportTag(s);
    }
    EXPECT_EQ(server.requests().size(), 12u);
    EXPECT_EQ(log.lines().size(), 4u);  // only the four executor lines
}

// The production database must never miss a tag: what a silent server kept from going
// out by the end is kept beside the program and goes out first at the next start, in
// order, each report once, with the executor who programmed the tag.
TEST_F(ReportFaults, ReportsLeftAtExitGoOutFirstAtTheNextStart) {
    test::TempDir folder;
    const fs::path file = folder.file(kPendingReportsFileName);
    {
        test::SilentServer silent;
        ReportQueue queue(silent.address(), "Цех 2", log, patient(), 300ms, file);
        queue.reportTag(7900001);
        queue.reportTag(7900002);
        const ReportQueue::Left left = queue.stop();
        const std::vector<PendingTag> waiting = {{7900001, 0, "Цех 2"}, {7900002, 0, "Цех 2"}};
        EXPECT_EQ(left.tags, waiting);
        EXPECT_TRUE(left.kept);
        EXPECT_EQ(ReportQueue::leftText(left),
                  "Tags whose reports wait - 2: 7900001, 7900002. The reports are kept in " +
                      file.string() + " and go out at the next start");
        EXPECT_EQ(pendingIn(file), waiting);
    }
    EXPECT_TRUE(log.lines().empty());  // said by the caller, to whom it can still reach

    TestHttpServer server;
    server.answer("/prog.ashx", 200, "OK");
    CaptureLog next;
    {
        ReportQueue queue(server.address(), "Anna", next, shortWaits(), 300ms, file);
        queue.reportTag(7900003);
        queue.waitUntilIdle();
        EXPECT_TRUE(ReportQueue::leftText(queue.stop()).empty());
    }
    const std::string shop = "&EXECUTOR=%d6%e5%f5+2";
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    ASSERT_EQ(targets.size(), 9u);
    EXPECT_EQ(targets[0], "/prog.ashx?SERIAL=7900001" + shop + "&BVER=&FLAGS=0&TYPE=0");
    EXPECT_EQ(targets[3], "/prog.ashx?SERIAL=7900002" + shop + "&BVER=&FLAGS=0&TYPE=0");
    EXPECT_EQ(targets[8], "/prog.ashx?SERIAL=7900003&EXECUTOR=Anna"
                          "&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001");
    std::vector<std::string> lines;
    for (const auto& l : next.lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Sending the reports left from the last run, tags: 2",
                         "Прошивающий: Цех 2 -> 7900001", "Прошивающий: Цех 2 -> 7900002",
                         "Прошивающий: Anna -> 7900003"}));
    EXPECT_FALSE(fs::exists(file));
}

// A tag whose registration went out before the end goes on with the report after it.
TEST_F(ReportFaults, ATagHalfReportedGoesOnWhereItStopped) {
    test::TempDir folder;
    const fs::path file = folder.file(kPendingReportsFileName);
    {
        // Registrations are confirmed; the report that programming started never is.
        TestHttpServer halfway;
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
        halfway.handle("/prog.ashx", [&](const httplib::Request& req, httplib::Response& res) {
            if (req.has_param("STATE")) {
                std::unique_lock lock(mutex);
                released.wait_for(lock, 20s, [&] { return done; });
            }
            res.set_content("OK", "text/plain");
        });
        {
            ReportQueue queue(halfway.address(), "Ivan", log, patient(), 300ms, file);
            queue.reportTag(7900005);
            ASSERT_TRUE(halfway.waitForRequests(2));
            EXPECT_EQ(queue.stop().tags, (std::vector<PendingTag>{{7900005, 1, "Ivan"}}));
        }
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        released.notify_all();
    }
    EXPECT_EQ(pendingIn(file), (std::vector<PendingTag>{{7900005, 1, "Ivan"}}));

    TestHttpServer server;
    server.answer("/prog.ashx", 200, "OK");
    CaptureLog next;
    {
        ReportQueue queue(server.address(), "Anna", next, shortWaits(), 300ms, file);
        queue.waitUntilIdle();
    }
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/prog.ashx?SERIAL=7900005&EXECUTOR=Ivan&FWVER=&STATE=0",
                           "/prog.ashx?SERIAL=7900005&EXECUTOR=Ivan"
                           "&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001"}));
    EXPECT_EQ(next.count("Прошивающий: Ivan -> 7900005"), 1);
}

// A file that cannot be written loses nothing in silence: the queue says so as it goes,
// and the end names the tags that wait.
TEST_F(ReportFaults, ReportsThatCannotBeKeptAreNamed) {
    test::TempDir folder;
    const fs::path file = fs::path(folder.file("none")) / kPendingReportsFileName;
    test::SilentServer silent;
    ReportQueue::Left left;
    {
        ReportQueue queue(silent.address(), "Ivan", log, patient(), 300ms, file);
        queue.reportTag(7900001);
        left = queue.stop();
    }
    EXPECT_FALSE(left.kept);
    EXPECT_FALSE(left.error.empty());
    EXPECT_EQ(ReportQueue::leftText(left), "Reports not sent at exit, tags: 7900001. They could "
                                           "not be kept in " +
                                               file.string() + ": " + left.error);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].text.starts_with("Cannot keep the reports not sent in file " +
                                                file.string() + ": "))
        << log.lines()[0].text;
}

// Lines of the file that are no tag are named; the tags around them still go out.
TEST_F(ReportFaults, AFileLineThatIsNoTagIsNamed) {
    test::TempDir folder;
    const fs::path file = folder.file(kPendingReportsFileName);
    ASSERT_TRUE(platform::writeFileAtomically(file, "7900001\t0\tIvan\r\nrubbish\r\n"));
    TestHttpServer server;
    server.answer("/prog.ashx", 200, "OK");
    {
        ReportQueue queue(server.address(), "Anna", log, shortWaits(), 300ms, file);
        queue.waitUntilIdle();
    }
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(log.count("File " + file.string() + ", line 2: rubbish is no tag and is left out"), 1);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace zr::net
