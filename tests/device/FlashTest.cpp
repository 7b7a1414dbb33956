// Flashing through the device's loader end to end against the simulator on a pty: the
// frames of header, blocks and restart, the version read back, each numbered failure,
// and the search for a device stuck in its loader.
#include <gtest/gtest.h>

#include <functional>

#include "core/app/Language.h"
#include "core/firmware/Flashing.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/LoaderConstants.h"
#include "core/session/DeviceSession.h"
#include "support/CaptureLog.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/SimRig.h"

namespace zr::firmware {
namespace {

using Lines = std::vector<std::pair<std::string, int>>;

// The program's end of the line with every frame it writes kept for the test to read.
class TapTransport final : public platform::Transport {
  public:
    // Holds only a reference, so the wrapped transport has to outlive the tap. Calls pass straight
    // through, and write() alone adds something of its own.
    explicit TapTransport(platform::Transport& line) : line_(line) {}
    bool isOpen() const override { return line_.isOpen(); }
    void purge() override { line_.purge(); }
    bool write(std::span<const std::uint8_t> bytes) override {
        // The frame is recorded before it is passed on, whether or not the line accepts it. An
        // empty list therefore proves that write() was not even called, which the closed-port test
        // relies on. Each call adds one element, so counting elements counts frames.
        written.emplace_back(bytes.begin(), bytes.end());
        return line_.write(bytes);
    }
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        return line_.read(buffer, timeout);
    }
    std::chrono::microseconds sendTime(std::size_t bytes) const override {
        return line_.sendTime(bytes);
    }
    std::vector<link::Bytes> written;

  private:
    platform::Transport& line_;
};

// Keeps what flashImage reports about its progress. The maximum starts at -1, a value no image
// size can give, so a run that never called start() can be told from one that started with 0.
struct RecordingProgress final : FlashProgress {
    void start(int maximum) override { this->maximum = maximum; }
    void step(int position) override { steps.push_back(position); }
    void end() override { ended = true; }
    int maximum = -1;
    std::vector<int> steps;
    bool ended = false;
};

// Builds an image whose bytes depend on their position. The factor 13 is odd, so the pattern
// repeats only after 256 bytes, and as 504 is no multiple of 256, neighbouring blocks differ:
// block 0 starts with 1, block 1 with (504 * 13 + 1) mod 256 = 153. A size of 0 gives an empty
// payload.
SelectedImage imageOf(std::size_t size, std::string version = "DOZE-01.30") {
    SelectedImage image{std::move(version), CompileTime{2021, 3, 14, 10, 20, 30}, {}};
    for (std::size_t i = 0; i < size; ++i)
        image.payload.push_back(static_cast<std::uint8_t>(i * 13 + 1));
    return image;
}

// The version set here has to differ from the one imageOf() gives by default. Otherwise reading
// "DOZE-01.30" back would not show that anything was flashed.
sim::DeviceSetup doze128() {
    auto setup = test::setupFor(53);
    setup.version = "DOZE-1.28";
    setup.line.baud = 115200;
    return setup;
}

// flashImage on the simulator's line, pauses skipped.
struct LoaderRig {
    // Sets up the state of a device that is already connected. With deviceConnected false,
    // flashImage sends the image but does not poll for the version afterwards, so tests that
    // expect a confirmed update depend on this flag.
    explicit LoaderRig(const sim::DeviceSetup& setup = doze128(), test::SimRigOptions options = {})
        : sim(setup, options), tap(sim.port), link(tap) {
        link.setAddress(setup.address);
        state.deviceConnected = true;
    }
    // The image may be null, which flashImage answers with the outcome NoImage. State, log and
    // progress belong to the rig and carry over from one call to the next, so a second flash on
    // the same rig adds to the same log.
    FlashResult flash(const SelectedImage* image) {
        return flashImage(link, clock, log, progress, state, image);
    }
    // The frames of one loader command, as the device received them.
    std::vector<link::LoaderRequest> sent(std::uint8_t command) const {
        std::vector<link::LoaderRequest> out;
        for (const auto& frame : tap.written) {
            const auto r = link::parseLoaderRequest(frame);
            // Frames that do not parse as loader requests, such as the Modbus reads of the
            // version, are passed over.
            if (r && r->command == command) out.push_back(*r);
        }
        return out;
    }
    Lines lines() const {
        Lines out;
        for (const auto& l : log.lines()) out.emplace_back(l.text, l.colour);
        return out;
    }

    // The order of these members matters: the tap refers to sim.port and the link is built on the
    // tap, and members are constructed in the order they are declared.
    test::SimRig sim;
    TapTransport tap;
    link::ModbusLink link;
    link::LinkState state;
    test::NoSleepClock clock;
    test::CaptureLog log;
    RecordingProgress progress;
};

// Takes the version from the simulator's memory and not over the link, so it works while the
// device is in its loader and adds no frames to the tap. Five 16-bit registers give ten bytes,
// just enough for "DOZE-01.30".
std::string versionInDevice(test::SimRig& sim) {
    const auto bytes =
        sim.device.withMemory([](sim::RegisterMemory& m) { return m.bytes(link::kRegVersion, 5); });
    return link::versionTextFromBytes(bytes);
}

class FlashTest : public ::testing::Test {
  protected:
    // The tests compare log lines with their English text, so the language must be set before
    // anything is logged.
    void SetUp() override { app::setLanguage(app::Language::English); }
};

TEST_F(FlashTest, BlocksOf504BytesThenRestartAndTheNewVersionReadBack) {
    // The sizes cover the edges of the split into blocks: 505 leaves a last block of one byte, 3 *
    // 504 divides evenly and must not end in an empty fourth block, and 1 gives a single short
    // block.
    const struct {
        std::size_t size;
        std::vector<std::uint32_t> offsets;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {505, {0, 504}, {504, 1}},
        {3 * 504, {0, 504, 1008}, {504, 504, 504}},
        {1, {0}, {1}},
    };
    for (const auto& c : cases) {
        LoaderRig rig;
        const SelectedImage image = imageOf(c.size);
        const FlashResult r = rig.flash(&image);
        ASSERT_TRUE(r.updated()) << c.size;
        EXPECT_EQ(r.newVersion, "DOZE-01.30");
        EXPECT_TRUE(r.reidentify);
        EXPECT_EQ(versionInDevice(rig.sim), "DOZE-01.30");

        const auto headers = rig.sent(link::kLoaderCmdHeader);
        // Exactly one header: the exchange succeeds at the first attempt, with nothing sent twice.
        ASSERT_EQ(headers.size(), 1u);
        const auto header = parseImageHeader(headers[0].payload);
        EXPECT_EQ(header->version, "DOZE-01.30");
        EXPECT_EQ(header->length, c.size);
        EXPECT_EQ(header->compileTime, packCompileTime(image.compileTime));
        std::vector<std::uint32_t> offsets;
        std::vector<std::size_t> lengths;
        for (const auto& frame : rig.sent(link::kLoaderCmdBlock)) {
            const auto block = parseImageBlock(frame.payload);
            offsets.push_back(block->offset);
            lengths.push_back(block->data.size());
        }
        EXPECT_EQ(offsets, c.offsets) << c.size;
        EXPECT_EQ(lengths, c.lengths) << c.size;
        EXPECT_EQ(rig.sent(link::kLoaderCmdRestart).size(), 1u);
        EXPECT_EQ(rig.progress.maximum, static_cast<int>(c.size));
        // Progress is reported as the offset of each block, not as the bytes finished. For 505
        // bytes the maximum is 505 but the steps are 0 and 504, so the last step stays below the
        // maximum and end() marks the finish.
        EXPECT_EQ(rig.progress.steps, std::vector<int>(c.offsets.begin(), c.offsets.end()));
        EXPECT_TRUE(rig.progress.ended);
        // Compares the whole log, so an extra line, another order or another colour fails the test
        // too.
        EXPECT_EQ(rig.lines(), (Lines{{"Firmware upload takes 10 to 60 sec ...", 0},
                                      {"Wait for firmware completion signal", 1},
                                      {"Reboot command sent", 0},
                                      {"Firmware updated successfully", 2}}));
        EXPECT_FALSE(rig.state.linkIdle);  // the identification that follows sets it
    }
}

// With the line's timing emulated a full block frame of 543 bytes takes 566 ms on the wire
// at 9600 bit/s, 8-N-1 (622 ms with a parity or a second stop bit): longer than the 400 ms
// the loader has to answer. The wait counts from the end of the request.
TEST_F(FlashTest, EverySpeedOfTheListFlashesWithTheLineTimed) {
    // Only the 9600 bit/s entries make a block frame outlast the 400 ms. At 19200 bit/s the same
    // 543 bytes take about 283 ms. Odd parity and the second stop bit both make a character 11
    // bits long instead of 10.
    const platform::LineSettings lines[] = {
        {9600, platform::FrameFormat::N1},  {9600, platform::FrameFormat::O1},
        {9600, platform::FrameFormat::N2},  {19200, platform::FrameFormat::N1},
        {38400, platform::FrameFormat::N1}, {57600, platform::FrameFormat::N1},
        {115200, platform::FrameFormat::N1},
    };
    for (const auto& line : lines) {
        auto setup = doze128();
        setup.line = line;
        LoaderRig rig(setup, {.wireTime = true});
        // 1009 bytes make two full blocks and one of a single byte. The count of exactly 3 below
        // also shows that no block was sent again because its answer seemed late.
        const SelectedImage image = imageOf(2 * 504 + 1);
        const FlashResult r = rig.flash(&image);
        const std::string at = std::to_string(line.baud) + " " + platform::frameFormatName(line.format);
        EXPECT_TRUE(r.updated()) << at;
        EXPECT_EQ(rig.sent(link::kLoaderCmdBlock).size(), 3u) << at;
        EXPECT_EQ(rig.log.count("Firmware upload error"), 0) << at;
        EXPECT_EQ(versionInDevice(rig.sim), "DOZE-01.30") << at;
    }
}

// The number in the red line tells what came back: 3 for no answer, 2 for an answer with a wrong
// address, length or CRC-8, 1 for an intact answer to another command. Header and restart share
// this scheme, while a refused block is reported without a number.
TEST_F(FlashTest, EveryFailureIsNumberedByStageAndNeverReportedAsDone) {
    const struct {
        const char* what;
        std::function<void(sim::Faults&)> fault;
        const char* red;
        // The image has 3 * 504 bytes, so 3 means that all blocks went out. Blocks count from 0 in
        // loaderBadBlock: with 1, blocks 0 and 1 are sent, the second is refused and the third
        // must not follow.
        std::size_t blocks;  // block frames that went out
        bool restartSent;
    } cases[] = {
        {"silent device", [](sim::Faults& f) { f.silent = true; }, "Header send error 3", 0, false},
        {"header from another address", [](sim::Faults& f) { f.loaderForeignAddressNext = true; },
         "Header send error 2", 0, false},
        {"header length beyond the bytes", [](sim::Faults& f) { f.loaderLongLengthNext = true; },
         "Header send error 2", 0, false},
        {"header with a bad CRC-8", [](sim::Faults& f) { f.corruptNextCrc = true; },
         "Header send error 2", 0, false},
        {"header of another command", [](sim::Faults& f) { f.loaderWrongCommandNext = true; },
         "Header send error 1", 0, false},
        {"second block refused", [](sim::Faults& f) { f.loaderBadBlock = 1; },
         "Firmware upload error", 2, false},
        {"restart unanswered", [](sim::Faults& f) { f.loaderSilentRestart = true; },
         "Reboot command send error 3", 3, true},
        {"restart answer from another address",
         [](sim::Faults& f) {
             // Aims the fault at the answer to the restart. The header cases above set the same
             // flag without this line, and there it strikes the header's answer.
             f.loaderFaultCommand = link::kLoaderCmdRestart;
             f.loaderForeignAddressNext = true;
         },
         "Reboot command send error 2", 3, true},
        {"restart answer of another command",
         [](sim::Faults& f) {
             f.loaderFaultCommand = link::kLoaderCmdRestart;
             f.loaderWrongCommandNext = true;
         },
         "Reboot command send error 1", 3, true},
    };
    for (const auto& c : cases) {
        LoaderRig rig;
        // The fault has to be in place before flash() runs, since the first exchange may already
        // be the one to fail.
        c.fault(rig.sim.device.faults());
        const SelectedImage image = imageOf(3 * 504);
        const FlashResult r = rig.flash(&image);
        EXPECT_FALSE(r.updated()) << c.what;
        EXPECT_FALSE(r.reidentify) << c.what;
        EXPECT_EQ(rig.sent(link::kLoaderCmdBlock).size(), c.blocks) << c.what;
        EXPECT_EQ(rig.sent(link::kLoaderCmdRestart).size(), c.restartSent ? 1u : 0u) << c.what;
        const Lines lines = rig.lines();
        // Must stop the test here if the log is too short: the checks below index from the end,
        // and size() - 3 on an unsigned size would wrap around.
        ASSERT_GE(lines.size(), 5u) << c.what;
        // The red line of the stage, the advice to power-cycle, and how to find a device
        // left in its loader close the log; nothing says the update worked.
        EXPECT_EQ(lines[lines.size() - 3], (std::pair<std::string, int>{c.red, 1})) << c.what;
        EXPECT_EQ(lines[lines.size() - 2],
                  (std::pair<std::string, int>{
                      "Turn off the device with the adapter and reconnect it", 2}))
            << c.what;
        EXPECT_NE(lines.back().first.find("Start search"), std::string::npos) << c.what;
        EXPECT_EQ(rig.log.count("Firmware updated successfully"), 0) << c.what;
        // This holds even in the cases where the restart frame did go out: the line is logged for
        // an accepted answer, not for the sending.
        EXPECT_EQ(rig.log.count("Reboot command sent"), 0) << c.what;
    }
}

TEST_F(FlashTest, ARefusedBlockLeavesTheDeviceInItsLoader) {
    LoaderRig rig;
    // Refuses the very first block of two (504 and 96 bytes). The header has been accepted by
    // then, so the device is already in its loader, while its version registers still hold the old
    // text. The progress must be ended on this failing path as well.
    rig.sim.device.faults().loaderBadBlock = 0;
    const SelectedImage image = imageOf(600);
    EXPECT_EQ(rig.flash(&image).outcome, FlashResult::Outcome::UploadFailed);
    EXPECT_TRUE(rig.sim.device.inLoader());
    EXPECT_EQ(versionInDevice(rig.sim), "DOZE-1.28");
    EXPECT_TRUE(rig.progress.ended);
}

TEST_F(FlashTest, WithThePortClosedTheHeaderReportsNothingReceived) {
    LoaderRig rig;
    rig.sim.port.close();
    const SelectedImage image = imageOf(10);
    EXPECT_EQ(rig.flash(&image).outcome, FlashResult::Outcome::HeaderFailed);
    // A closed port gives the same number as a silent device, since in both cases nothing was
    // received.
    EXPECT_EQ(rig.log.count("Header send error 3"), 1);
    EXPECT_TRUE(rig.tap.written.empty());
}

TEST_F(FlashTest, ARestartThatTheNewFirmwareNeverConfirmsIsNotDone) {
    LoaderRig rig;
    // Header, two blocks and the restart are answered; then the line goes quiet.
    rig.sim.device.faults().dropAfter = 4;
    // The size is tied to dropAfter: 505 bytes make two blocks, so header, blocks and restart use
    // up the 4 answers. With a third block the restart would go unanswered and the flash would
    // fail at that stage instead.
    const SelectedImage image = imageOf(505);
    const FlashResult r = rig.flash(&image);
    EXPECT_EQ(r.outcome, FlashResult::Outcome::NotConfirmed);
    EXPECT_FALSE(r.newVersion);
    EXPECT_EQ(rig.log.count("Reboot command sent"), 1);
    EXPECT_EQ(rig.log.count("Turn off the device with the adapter and reconnect it"), 1);
    EXPECT_EQ(rig.log.count("Firmware updated successfully"), 0);
    // Ten reads of the version text, then it gives up.
    std::size_t versionReads = 0;
    // Loader frames do not parse as Modbus requests, so only the version reads add 1 here.
    for (const auto& frame : rig.tap.written) versionReads += link::parseRequest(frame).has_value();
    EXPECT_EQ(versionReads, 10u);
}

TEST_F(FlashTest, ADeviceNotKnownToBeConnectedIsToldToReconnectAndIdentifiedAnew) {
    LoaderRig rig;
    rig.state.deviceConnected = false;
    const SelectedImage image = imageOf(505);
    const FlashResult r = rig.flash(&image);
    // Unconfirmed means that the version was not asked for at all, whereas NotConfirmed means that
    // it was asked for without success. Here the caller is told through reidentify to identify the
    // device again.
    EXPECT_EQ(r.outcome, FlashResult::Outcome::Unconfirmed);
    EXPECT_TRUE(r.reidentify);
    EXPECT_EQ(rig.lines().back(), (std::pair<std::string, int>{
                                      "Turn off the device with the adapter and reconnect it", 2}));
    for (const auto& frame : rig.tap.written)
        EXPECT_FALSE(link::parseRequest(frame)) << "no version polls";
}

TEST_F(FlashTest, WithoutAnImageOrWithAnEmptyOneNothingGoesToTheDevice) {
    LoaderRig rig;
    // Set by hand so that a change would show: a flash that really sends something leaves linkIdle
    // false.
    rig.state.linkIdle = true;
    EXPECT_EQ(rig.flash(nullptr).outcome, FlashResult::Outcome::NoImage);
    EXPECT_EQ(rig.lines(), (Lines{{"Select firmware", 0}}));
    EXPECT_TRUE(rig.state.linkIdle);

    const SelectedImage empty = imageOf(0);
    // An empty image is told apart from a missing one: it gives NotSent and an upload error in the
    // log, where a null pointer gives NoImage and the request to select firmware.
    EXPECT_EQ(rig.flash(&empty).outcome, FlashResult::Outcome::NotSent);
    EXPECT_EQ(rig.log.count("Firmware upload error"), 1);
    EXPECT_TRUE(rig.tap.written.empty());
    // Nothing was sent, so the polls may go on.
    EXPECT_TRUE(rig.state.linkIdle);
}

}  // namespace
}  // namespace zr::firmware

namespace zr::session {
namespace {

// Runs a whole DeviceSession against the simulator. The rig leaves its own port closed because the
// session opens the pty itself by its path. State, clock and events are declared before the
// session, whose constructor takes them.
struct SessionRig {
    explicit SessionRig(const sim::DeviceSetup& setup)
        : sim(setup, {.openPort = false}), session(state, clock, events) {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(session.openPort(sim.endpoint->path()), platform::OpenError::None);
        // Both arguments are positions in lists, not values. The tests here use speeds 0 for 9600,
        // 1 for 19200 and 4 for 115200, and formats 0 for 8-N-1 and 2 for 8-O-1.
        session.applyLineSettings(1, 0);  // 19200, 8-N-1
        session.setAddress(0xF0);
    }
    test::SimRig sim;
    link::LinkState state;
    test::NoSleepClock clock;
    test::RecordingEvents events;
    DeviceSession session;
};

// An image without a compile time, which must flash just as well. Its 505 bytes make two blocks,
// so loaderBadBlock = 1 hits the last one.
firmware::SelectedImage dozeImage() {
    firmware::SelectedImage image{"DOZE-01.30", std::nullopt, link::Bytes(505, 0x5A)};
    return image;
}

TEST(FirmwareSession, FlashingShowsTheNewVersionAndIdentifiesTheDeviceAnew) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(53);
    setup.version = "DOZE-1.28";
    SessionRig rig(setup);
    rig.session.identify(1);
    ASSERT_EQ(rig.events.connected.size(), 1u);
    // The version becomes a plain number: "DOZE-1.28" gives 128 and "DOZE-01.30" gives 130, so the
    // leading zero makes no difference.
    EXPECT_EQ(rig.session.identity().firmwareVersion, 128);

    const auto image = dozeImage();
    EXPECT_TRUE(rig.session.flash(&image).updated());
    EXPECT_EQ(rig.events.version, "DOZE-01.30");
    // The second event comes from within flash(), as the test does not call identify() again. That
    // identification also sets linkIdle, which flashImage on its own leaves false.
    ASSERT_EQ(rig.events.connected.size(), 2u);
    EXPECT_EQ(rig.session.identity().firmwareVersion, 130);
    EXPECT_TRUE(rig.state.linkIdle);
    EXPECT_EQ(rig.events.progressMax, 505);
}

TEST(FaultyControllerSearch, FindsADeviceStuckInItsLoaderAndFlashesIt) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(53);
    setup.version = "DOZE-1.28";
    setup.inLoader = true;
    // Differs from the 0xF0 that SessionRig gives the session, so the test shows that the probe
    // finds a device at an unknown address and that the session takes that address over.
    setup.address = 0x37;
    setup.line = {115200, platform::FrameFormat::N1};
    SessionRig rig(setup);
    // Stuck in its loader it answers no Modbus request.
    rig.session.identify(1);
    EXPECT_TRUE(rig.events.connected.empty());
    // At the line's old speed the probe finds nothing; the search goes to 115200 8-N-1.
    EXPECT_FALSE(rig.session.loaderSearchProbe());
    rig.session.applyLineSettings(4, 0);
    const auto found = rig.session.loaderSearchProbe();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, 0x37);
    EXPECT_EQ(found->typeCode, 53);
    EXPECT_EQ(rig.session.address(), 0x37);
    EXPECT_EQ(rig.session.identity().typeCode, 53);
    EXPECT_TRUE(rig.state.deviceConnected);
    EXPECT_TRUE(rig.state.flashRequest);
    // The address is logged in hexadecimal: 0x37 appears as 37, not as 55.
    EXPECT_EQ(rig.events.count("Found address = 37"), 1);
    // Until it is flashed, the polls neither run nor count the silent device as lost.
    rig.state.linkIdle = false;
    rig.session.pollTick();
    EXPECT_EQ(rig.events.lost, 0);
    EXPECT_TRUE(rig.state.deviceConnected);

    const auto image = dozeImage();
    EXPECT_TRUE(rig.session.flash(&image).updated());
    EXPECT_FALSE(rig.sim.device.inLoader());
    // The first identify() found nothing, so this one event belongs to the identification after
    // the flash. It succeeds because this device's firmware also runs at 115200 bit/s, 8-N-1, the
    // speed the session is using.
    ASSERT_EQ(rig.events.connected.size(), 1u);
    EXPECT_EQ(rig.events.connected[0].identity.versionText, "DOZE-01.30");
}

// A flash that breaks off at 9600 bit/s, 8-O-1 leaves the device in its loader, where
// it answers no Modbus. The search probes at 115200 bit/s, 8-N-1 and finds it there, and
// the flash at that speed brings the device back, all with the line's timing emulated.
TEST(FaultyControllerSearch, ADeviceLeftInItsLoaderAtItsOwnSpeedIsFoundAt115200) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(53);
    setup.version = "DOZE-1.28";
    setup.line = {9600, platform::FrameFormat::O1};
    // Built by hand instead of with SessionRig, which does not turn on the emulated line timing.
    test::SimRig sim(setup, {.wireTime = true, .openPort = false});
    link::LinkState state;
    test::NoSleepClock clock;
    test::RecordingEvents events;
    DeviceSession session(state, clock, events);
    ASSERT_EQ(session.openPort(sim.endpoint->path()), platform::OpenError::None);
    session.applyLineSettings(0, 2);  // 9600, 8-O-1
    session.setAddress(0xF0);
    session.identify(1);
    ASSERT_EQ(events.connected.size(), 1u);

    sim.device.faults().loaderBadBlock = 1;
    const auto image = dozeImage();
    EXPECT_EQ(session.flash(&image).outcome, firmware::FlashResult::Outcome::UploadFailed);
    EXPECT_TRUE(sim.device.inLoader());
    // No block has the index -1, so this switches the fault off. Left at 1, it would refuse the
    // second block of the next flash as well.
    sim.device.faults().loaderBadBlock = -1;

    session.applyLineSettings(4, 0);  // where the search probes
    const auto found = session.loaderSearchProbe();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, 0xF0);
    // The new firmware starts at the application's 9600 bit/s, 8-O-1, so the version is
    // not read back at 115200: the flash is done but not confirmed.
    EXPECT_EQ(session.flash(&image).outcome, firmware::FlashResult::Outcome::NotConfirmed);
    EXPECT_FALSE(sim.device.inLoader());
    EXPECT_EQ(events.count("Reboot command sent"), 1);
    // Back in its firmware it listens at its own settings only.
    EXPECT_FALSE(session.loaderSearchProbe());
    session.applyLineSettings(0, 2);
    session.identify(1);
    // The second event comes from the identify() just above, once the session is back at the speed
    // the firmware uses.
    ASSERT_EQ(events.connected.size(), 2u);
    EXPECT_EQ(events.connected[1].identity.versionText, "DOZE-01.30");
}

TEST(FaultyControllerSearch, BadAnswersAreIgnoredAndALoaderWithoutTypeKeepsTheKnownOne) {
    app::setLanguage(app::Language::English);
    // Type code 0 makes the loader report no usable type. The probe still returns the 0 as
    // received, but the session must keep the 52 it had, as the last two checks show.
    auto setup = test::setupFor(0);
    setup.inLoader = true;
    setup.line = {115200, platform::FrameFormat::N1};
    SessionRig rig(setup);
    rig.session.applyLineSettings(4, 0);
    rig.session.identify(1);  // nothing answers: the offline family's type (52) applies
    ASSERT_EQ(rig.session.identity().typeCode, 52);

    rig.sim.device.faults().corruptNextCrc = true;
    EXPECT_FALSE(rig.session.loaderSearchProbe()) << "wrong CRC-8";
    // The CRC fault was used up by the probe before. The signature fault stays on until it is
    // cleared below, so each failed probe has a single cause.
    rig.sim.device.faults().loaderBadSignature = true;
    EXPECT_FALSE(rig.session.loaderSearchProbe()) << "wrong signature";
    // A rejected answer must leave no trace in the state: flashRequest is set only when a loader
    // is really found.
    EXPECT_FALSE(rig.state.flashRequest);
    rig.sim.device.faults().loaderBadSignature = false;
    const auto found = rig.session.loaderSearchProbe();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->typeCode, 0);
    EXPECT_EQ(rig.session.identity().typeCode, 52);
}

// The setup leaves inLoader alone, so the firmware is running. A probe without an answer must not
// mark the device as connected, as a successful one does.
TEST(FaultyControllerSearch, ADeviceRunningItsFirmwareDoesNotAnswerTheProbe) {
    SessionRig rig(test::setupFor(52));
    EXPECT_FALSE(rig.session.loaderSearchProbe());
    EXPECT_FALSE(rig.state.deviceConnected);
}

}  // namespace
}  // namespace zr::session
