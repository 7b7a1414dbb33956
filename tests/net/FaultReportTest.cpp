// The production reports when the database misbehaves: an answer cut off as the server
// hangs up, and a server that never answers while the program is ending.
#include <httplib.h>

#include "NetFixture.h"
#include "core/net/ProductionReport.h"
#include "core/net/ReportQueue.h"
#include "support/CaptureLog.h"
#include "support/TestHttpServer.h"

namespace zr::net {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;
using test::TestHttpServer;

class ReportFaults : public test::NetTest {
  protected:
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
    EXPECT_EQ(texts(), (std::vector<std::string>{cut, cut, "Прошивающий: Ivan -> 7900001", cut, cut,
                                                 cut, "Прошивающий: Ivan -> 7900002", cut}));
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

}  // namespace
}  // namespace zr::net
