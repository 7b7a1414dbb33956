// The update client against the reference update server on the loopback address: the
// store refresh, the device check online and offline, and the answers it must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/app/Language.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateClient.h"
#include "core/firmware/UpdateJobs.h"
#include "core/link/Crc32.h"
#include "sim/UpdateServer.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace zr::firmware {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks which firmware image the update client fetches, keeps and offers, with a real server
// process in the test's own program and real files in a temporary folder. The server and the
// client's store each have a folder there, and images go into both through UpdateStore. A refresh
// queries the server for a family and downloads only if the store lacks that very image; a device
// check then compares the newest image with the device's version. Server faults are set before the
// connection is used. Jobs run the same steps on their own threads, so those tests wait for them
// before looking at results.
link::Bytes payloadOf(std::size_t n, std::uint8_t seed) {
    link::Bytes p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return p;
}

// Folders of the server and of the client's store, and the server on the loopback address.
struct ServerRig {
    // The folder is filled before the server is started on it, so both images are there from the
    // first query.
    ServerRig() {
        fs::create_directories(serverFolder());
        put("DOZE-01.30", payloadOf(700, 1));
        put("VAZA-2.20", payloadOf(300, 2));
        server = std::make_unique<sim::UpdateServer>(serverFolder());
    }
    fs::path serverFolder() const { return fs::path(dir.path()) / "server"; }
    fs::path storeFolder() const { return fs::path(dir.path()) / "store"; }
    // ASSERT_TRUE leaves only this method when a write fails, not the test that called it; the
    // failure is still recorded.
    void put(const std::string& name, const link::Bytes& payload) const {
        ASSERT_TRUE(UpdateStore(serverFolder()).write(name, 1600000000, payload));
    }
    // Asks the running server for its port, so it must be called while the server exists. The
    // returned settings stay usable after the server is gone.
    UpdateServer endpoint(std::chrono::milliseconds timeout = 5s) const {
        UpdateServer s;
        s.host = "localhost";
        s.fallbackAddress = "127.0.0.1";
        s.port = server->port();
        s.timeout = timeout;
        return s;
    }
    // A new object on the same folder each time: what one call stored, the next one finds through
    // the files.
    UpdateStore store() const { return UpdateStore(storeFolder()); }
    bool stored(const std::string& name) const {
        return fs::exists(storeFolder() / (name + ".eraw"));
    }

    // Declared before the server, so the folder is removed only after the server has been
    // destroyed.
    test::TempDir dir;
    std::unique_ptr<sim::UpdateServer> server;
};

// Describes an image as a query answer would, with its length and CRC, so that holds() compares
// the stored content and not just the name.
QueryAnswer describe(const std::string& name, const link::Bytes& image) {
    return {0, name, static_cast<std::uint32_t>(image.size()), link::crc32NoFinal(image), 0};
}

class UpdateClientTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::English); }
};

TEST_F(UpdateClientTest, RefreshFetchesTheNewestImageOnceAndThenFindsItCurrent) {
    ServerRig rig;
    UpdateConnection first(rig.endpoint());
    EXPECT_EQ(refreshFamily(first, rig.store(), "DOZE-1.0"), RefreshOutcome::Downloaded);
    EXPECT_TRUE(rig.store().holds(describe("DOZE-01.30", payloadOf(700, 1))));
    EXPECT_EQ(rig.server->downloads(), 1);

    UpdateConnection second(rig.endpoint());
    EXPECT_EQ(refreshFamily(second, rig.store(), "DOZE-1.0"), RefreshOutcome::Current);
    // Still one: the second refresh asked the server but found the stored image equal and fetched
    // nothing.
    EXPECT_EQ(rig.server->downloads(), 1);
    // A family the server has no image for.
    UpdateConnection third(rig.endpoint());
    EXPECT_EQ(refreshFamily(third, rig.store(), "VIVO-1.0"), RefreshOutcome::Failed);
}

TEST_F(UpdateClientTest, AStoreFileOfTheRightLengthButAnotherCrcIsDownloadedAgain) {
    ServerRig rig;
    // Same name and same 700 bytes of length, but seed 9 instead of 1 makes every byte differ by
    // 8, so only the CRC can tell the two apart.
    ASSERT_TRUE(rig.store().write("DOZE-01.30", 1600000000, payloadOf(700, 9)));
    UpdateConnection c(rig.endpoint());
    EXPECT_EQ(refreshFamily(c, rig.store(), "DOZE-1.0"), RefreshOutcome::Downloaded);
    EXPECT_TRUE(rig.store().holds(describe("DOZE-01.30", payloadOf(700, 1))));
}

TEST_F(UpdateClientTest, TheStoreRefreshRunsFiveJobsAtOnce) {
    ServerRig rig;
    struct NoReports : UpdateReports {
        void write(const std::string&, int) override {}
        void offerUpdate(const std::string&) override {}
    };
    // The server holds every query until the test lets it go: no job can end before the
    // count, and five queries held together show that the five jobs run at once.
    rig.server->holdRequests();
    // The 60 s time-out is longer than the 20 s wait for the held queries, so no job can give up
    // while the test is still counting.
    UpdateJobs jobs(rig.endpoint(60s), rig.store(), std::make_shared<NoReports>());
    jobs.startStoreRefresh();
    ASSERT_TRUE(rig.server->waitHeld(5, 20s));
    EXPECT_EQ(jobs.running(), 5);
    // Must come before waitIdle(), as the held jobs cannot end without their answers.
    rig.server->releaseHeld();
    ASSERT_TRUE(jobs.waitIdle(20s));
    EXPECT_TRUE(rig.stored("DOZE-01.30"));
    EXPECT_TRUE(rig.stored("VAZA-2.20"));
    EXPECT_EQ(rig.server->queries(), 5);
}

// One device and what its check must give. The firmware number is major * 100 + minor, so 1.28 is
// 128; an empty offer means that none is made, and notRequired is how often the log must say so.
struct DeviceCase {
    const char* version;
    int firmware;
    std::optional<std::string> offer;
    int notRequired;
};

TEST_F(UpdateClientTest, TheDeviceCheckOffersOnlyANewerImage) {
    const DeviceCase cases[] = {
        {"DOZE-1.28", 128, "DOZE-01.30", 0},
        {"DOZE-1.30", 130, std::nullopt, 1},
        {"DOZE-2.05", 205, std::nullopt, 1},  // major weighs first: 01.99 would not do either
    };
    for (const auto& c : cases) {
        ServerRig rig;
        test::CaptureLog log;
        UpdateConnection connection(rig.endpoint());
        // The store starts empty, so the image 01.30 has to come from the server before it can be
        // compared: 130 is above 128, equal to 130 and below 205.
        EXPECT_EQ(checkDevice(&connection, rig.store(), {c.version, 4242, c.firmware}, log),
                  c.offer)
            << c.version;
        EXPECT_EQ(log.count("Firmware update is not required"), c.notRequired) << c.version;
        EXPECT_TRUE(rig.stored("DOZE-01.30")) << "fetched for the comparison";
    }
}

TEST_F(UpdateClientTest, WithoutTheServerTheNewestStoredImageIsOffered) {
    ServerRig rig;
    // Both files have the same date and content, so only the version in the name can make 01.31
    // the newer one.
    for (const char* name : {"DOZE-01.29", "DOZE-01.31"})
        ASSERT_TRUE(rig.store().write(name, 0, payloadOf(10, 3)));
    const DeviceCheckInput device{"DOZE-1.28", 4242, 128};
    // Configured but unreachable: the port is closed now.
    UpdateServer gone = rig.endpoint();
    rig.server.reset();
    test::CaptureLog log;
    UpdateConnection unreachable(gone);
    EXPECT_EQ(checkDevice(&unreachable, rig.store(), device, log), "DOZE-01.31");
    EXPECT_TRUE(log.lines().empty());
    // Not configured at all: the same, without a word.
    EXPECT_EQ(checkDevice(nullptr, rig.store(), device, log), "DOZE-01.31");
    // The newest stored image equals the device's 131, so nothing is offered. Unlike the check
    // with a server, this one does not log that no update is required.
    EXPECT_EQ(checkDevice(nullptr, rig.store(), {"DOZE-1.31", 1, 131}, log), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UpdateClientTest, AFailedDownloadIsLoggedAndTheStoreDecides) {
    ServerRig rig;
    ASSERT_TRUE(rig.store().write("DOZE-01.29", 0, payloadOf(10, 3)));
    // The loop runs over pointers to members, so each pass switches on exactly one fault in a
    // fresh set.
    for (auto fault :
         {&sim::UpdateServerFaults::closeEarly, &sim::UpdateServerFaults::badImageCrc}) {
        sim::UpdateServerFaults f;
        f.*fault = true;
        rig.server->setFaults(f);
        test::CaptureLog log;
        UpdateConnection c(rig.endpoint());
        // The server has 01.30, but its download fails, so the older stored 01.29 is offered,
        // being still newer than the device's 1.28.
        EXPECT_EQ(checkDevice(&c, rig.store(), {"DOZE-1.28", 1, 128}, log), "DOZE-01.29");
        EXPECT_EQ(log.count("Update download error"), 1);
        // A failed download leaves no file behind. The second pass relies on this too, as it uses
        // the same store.
        EXPECT_FALSE(rig.stored("DOZE-01.30"));
    }
}

TEST_F(UpdateClientTest, QueryAnswersThatMustNotBeUsedAreRefusedWithNothingWritten) {
    struct Case {
        const char* what;
        // Changes one field of an otherwise faultless server, so a refusal can come only from that
        // field.
        std::function<void(sim::UpdateServerFaults&)> fault;
    };
    const Case cases[] = {
        {"another ID", [](auto& f) { f.foreignId = true; }},
        {"bad CRC-8", [](auto& f) { f.badQueryCrc = true; }},
        {"name climbing out of the store", [](auto& f) { f.answerName = "../x"; }},
        {"name with a separator", [](auto& f) { f.answerName = "DOZE-01.30/.."; }},
        {"name of no type", [](auto& f) { f.answerName = "XXXX-01.30"; }},
        {"length above the payload limit", [](auto& f) { f.answerLength = kMaxPayload + 1; }},
        {"length of 4 GiB", [](auto& f) { f.answerLength = 0xFFFFFFFFu; }},
    };
    for (const auto& c : cases) {
        ServerRig rig;
        sim::UpdateServerFaults f;
        c.fault(f);
        rig.server->setFaults(f);
        UpdateConnection refresh(rig.endpoint());
        EXPECT_EQ(refreshFamily(refresh, rig.store(), "DOZE-1.0"), RefreshOutcome::Failed)
            << c.what;
        test::CaptureLog log;
        UpdateConnection check(rig.endpoint());
        EXPECT_EQ(checkDevice(&check, rig.store(), {"DOZE-1.28", 4242, 128}, log), std::nullopt)
            << c.what;
        // No download was started: the refusal comes from the query answer itself, before any
        // image data is asked for.
        EXPECT_EQ(rig.server->downloads(), 0) << c.what;
        // The rig only names this folder and never creates it, so its existence alone would betray
        // a write.
        EXPECT_FALSE(fs::exists(rig.storeFolder())) << c.what;
        // The place where the name ../x would have landed, one level above the store.
        EXPECT_FALSE(fs::exists(fs::path(rig.dir.path()) / "x.eraw")) << c.what;
    }
}

TEST_F(UpdateClientTest, AServerThatNeverAnswersTimesOutAndACancelEndsTheWaitAtOnce) {
    ServerRig rig;
    sim::UpdateServerFaults f;
    f.silent = true;
    rig.server->setFaults(f);
    // With a silent server only this time-out ends the refresh, so it is kept short.
    UpdateConnection c(rig.endpoint(300ms));
    EXPECT_EQ(refreshFamily(c, rig.store(), "DOZE-1.0"), RefreshOutcome::Failed);

    // A job waiting on such a server for its full time-out ends when cancelled.
    auto job =
        std::make_unique<TUpdateFirmware>(rig.endpoint(120s), [&rig](UpdateConnection& connection) {
            refreshFamily(connection, rig.store(), "DOZE-1.0");
        });
    // Shows that the job is really waiting; otherwise the cancel below would prove nothing.
    EXPECT_FALSE(job->wait(200ms));
    job->cancel();
    // The limit of 30 s is far below the job's own 120 s, so ending within it can only be due to
    // the cancel.
    EXPECT_TRUE(job->wait(30s));
}

TEST_F(UpdateClientTest, TheDeviceCheckJobReportsItsOfferFromItsOwnThread) {
    ServerRig rig;
    struct Offers : UpdateReports {
        void write(const std::string& text, int) override {
            std::lock_guard lock(mutex);
            lines.push_back(text);
        }
        // Called on the job's thread, hence the lock; the thread's id is kept for the last check
        // of the test.
        void offerUpdate(const std::string& name) override {
            std::lock_guard lock(mutex);
            offers.push_back(name);
            thread = std::this_thread::get_id();
        }
        std::mutex mutex;
        std::vector<std::string> lines;
        std::vector<std::string> offers;
        std::thread::id thread;
    };
    auto reports = std::make_shared<Offers>();
    UpdateJobs jobs(rig.endpoint(), rig.store(), reports);
    jobs.startDeviceCheck({"DOZE-1.28", 4242, 128});
    // The job has to be finished before the offers and the thread id are read, because the test
    // reads them without the lock.
    ASSERT_TRUE(jobs.waitIdle(20s));
    EXPECT_EQ(reports->offers, std::vector<std::string>{"DOZE-01.30"});
    EXPECT_NE(reports->thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace zr::firmware
