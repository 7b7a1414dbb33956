// The production reports against a production database on the loopback address.
#include <httplib.h>

#include "NetFixture.h"
#include "core/net/ProductionReport.h"
#include "core/net/ReportQueue.h"
#include "support/CaptureLog.h"
#include "support/TestHttpServer.h"

namespace zr::net {
namespace {

using test::CaptureLog;
using test::TestHttpServer;

// Sends production reports to HTTP servers on the loopback address and checks both ends: the
// request as the server saw it, and the return value and log on the client's side. Single reports
// go straight through sendReport, which judges the answer. ReportQueue takes serial numbers
// instead and turns each into three requests and one information line. Queue tests let the queue
// go out of scope before they read the log, because its end sends what is still waiting.
class Reports : public test::NetTest {
  protected:
    CaptureLog log;
    TestHttpServer server;
};

TEST_F(Reports, TheAnswerDecidesWhetherTheReportCounts) {
    // An answer that starts with OK counts, whatever follows it, and case matters: "ok" is
    // refused. A refused answer is itself the logged text, while a confirmed one logs nothing.
    const struct {
        std::string answer;
        bool confirmed;
        std::string logged;
    } cases[] = {
        {"OK", true, ""},
        {"OK; 7900042 registered", true, ""},
        {"ok", false, "ok"},
        {"Duplicate serial", false, "Duplicate serial"},
    };
    for (const auto& c : cases) {
        // A new server for each row keeps the request count below at exactly one.
        TestHttpServer db;
        db.answer("/prog.ashx", 200, c.answer);
        CaptureLog caseLog;
        EXPECT_EQ(
            sendReport(db.address(), registrationQuery(7900042, "Цех 2"), caseLog, shortWaits()),
            c.confirmed)
            << c.answer;
        const auto lines = caseLog.lines();
        if (c.confirmed) {
            EXPECT_TRUE(lines.empty()) << c.answer;
        } else {
            // The size is asserted because lines[0] is read next. A failure here ends the whole
            // test, not just this row.
            ASSERT_EQ(lines.size(), 1u) << c.answer;
            EXPECT_EQ(lines[0].text, c.logged);
            EXPECT_EQ(lines[0].colour, app::kLogError);
        }
        const auto seen = db.requests();
        ASSERT_EQ(seen.size(), 1u);
        // The executor travels in Windows-1251, one byte for each Cyrillic letter: Ц is d6, е is
        // e5, х is f5. In UTF-8 each would take two bytes. The space becomes a plus sign.
        EXPECT_EQ(seen[0].target,
                  "/prog.ashx?SERIAL=7900042&EXECUTOR=%d6%e5%f5+2&BVER=&FLAGS=0&TYPE=0");
        EXPECT_EQ(seen[0].userAgent, "ROZI Prog");
        EXPECT_EQ(seen[0].headers.at("Cache-Control"), "no-cache");
    }
}

TEST_F(Reports, AFailedReportSaysWhereItFailed) {
    test::SilentServer silent;
    // The address must be a bare host, since the client adds /prog.ashx itself; a host that
    // already carries a path is refused as invalid. Whatever the cause, the report returns false
    // and logs one red line.
    const struct {
        std::string host;
        std::string logged;
    } cases[] = {
        {"", "Database address is not set"},
        {"db.example.org/prog.ashx", "Invalid server address - db.example.org/prog.ashx"},
        {test::closedAddress(), "Error 7 while establishing the connection"},
        {silent.address(), "Error 28 while sending data"},
    };
    for (const auto& c : cases) {
        CaptureLog caseLog;
        EXPECT_FALSE(sendReport(c.host, startedQuery(7900001, "x", ""), caseLog, shortWaits()))
            << c.host;
        const auto lines = caseLog.lines();
        ASSERT_EQ(lines.size(), 1u) << c.host;
        EXPECT_EQ(lines[0].text, c.logged);
        EXPECT_EQ(lines[0].colour, app::kLogError);
    }
}

TEST_F(Reports, TheQueueSendsEachTagsThreeReportsInOrder) {
    server.answer("/prog.ashx", 200, "OK");
    {
        ReportQueue queue(server.address(), "Цех 2", log, shortWaits());
        queue.reportTag(7900007);
        queue.reportTag(7900008);
        queue.waitUntilIdle();
    }
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    const std::string who = "&EXECUTOR=%d6%e5%f5+2";
    // Comparing the whole list fixes the order: the three reports of the first tag are all sent
    // before the first report of the second.
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/prog.ashx?SERIAL=7900007" + who + "&BVER=&FLAGS=0&TYPE=0",
                           "/prog.ashx?SERIAL=7900007" + who + "&FWVER=&STATE=0",
                           "/prog.ashx?SERIAL=7900007" + who +
                               "&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001",
                           "/prog.ashx?SERIAL=7900008" + who + "&BVER=&FLAGS=0&TYPE=0",
                           "/prog.ashx?SERIAL=7900008" + who + "&FWVER=&STATE=0",
                           "/prog.ashx?SERIAL=7900008" + who +
                               "&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001",
                       }));
    const auto lines = log.lines();
    // Six confirmed reports add no lines of their own, so only one line for each tag remains.
    ASSERT_EQ(lines.size(), 2u);
    // This text is Russian although the fixture sets English, so it does not follow the language
    // setting.
    EXPECT_EQ(lines[0].text, "Прошивающий: Цех 2 -> 7900007");
    EXPECT_EQ(lines[0].colour, app::kLogInfo);
    EXPECT_EQ(lines[1].text, "Прошивающий: Цех 2 -> 7900008");
}

TEST_F(Reports, WithTheServerUnreachableEachReportLogsItsOwnLine) {
    {
        ReportQueue queue(test::closedAddress(), "Ivan", log, shortWaits());
        queue.reportTag(7900042);
    }  // ending sends what is queued
    std::vector<std::string> lines;
    for (const auto& l : log.lines()) lines.push_back(l.text);
    const std::string failed = "Error 7 while establishing the connection";
    // A failed report does not stop the two after it. The tag's line still comes last, so its
    // presence does not mean that the database accepted anything.
    EXPECT_EQ(lines,
              (std::vector<std::string>{failed, failed, failed, "Прошивающий: Ivan -> 7900042"}));
}

TEST_F(Reports, OnlyTheFirst4000BytesOfAnAnswerAreRead) {
    // An endless answer: the report reads its beginning and hangs up.
    server.handle("/prog.ashx", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(1024, 'x');
            // The provider never marks the end of the answer. It stops only when the write fails
            // because the client has closed the connection.
            return sink.write(chunk.data(), chunk.size());
        });
    });
    EXPECT_FALSE(sendReport(server.address(), registrationQuery(1, ""), log, shortWaits()));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the first 200 characters of the refused answer reach the log, however much was read.
    EXPECT_EQ(lines[0].text, std::string(200, 'x'));
}

}  // namespace
}  // namespace zr::net
