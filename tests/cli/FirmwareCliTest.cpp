// zrctl's firmware commands as users run them: a separate process on the simulator's pty
// and the reference update server on the loopback address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateStore.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "sim/UpdateServer.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using test::runProgram;
namespace fs = std::filesystem;

std::string writeImage(const test::TempDir& dir, const std::string& version,
                       std::optional<std::string> date = "14.03.2021 10:20:30",
                       std::size_t size = 505) {
    const link::Bytes file = firmware::buildImageFile(
        version, date ? std::optional<std::string_view>(*date) : std::nullopt,
        link::Bytes(size, 0x42));
    const std::string path = dir.file(version + ".eraw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
}

std::vector<std::string> withPort(const test::SimRig& rig, std::vector<std::string> rest) {
    std::vector<std::string> args{"--port", rig.endpoint->path(), "--lang", "en"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

std::string versionIn(test::SimRig& rig) {
    return link::versionTextFromBytes(rig.device.withMemory(
        [](sim::RegisterMemory& m) { return m.bytes(link::kRegVersion, 5); }));
}

sim::DeviceSetup doze128() {
    auto setup = test::setupFor(53);
    setup.version = "DOZE-1.28";
    return setup;
}

TEST(FirmwareCli, InfoPrintsWhatTheImageCheckDecided) {
    test::TempDir dir;
    const std::string doze = writeImage(dir, "DOZE-01.30");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"fw", "info", doze, "--type", "53"},
         0,
         "accepted=yes\nversion=DOZE-01.30\ncompile=14.03.2021 10:20:30\npayload=505\n"},
        // By default the image is checked as for type 52. A refused image's compile date is
        // not read, so its 21 bytes count as payload.
        {{"fw", "info", doze},
         1,
         "accepted=no\nversion=?????\ncompile=none\npayload=526\nreason=Firmware for another "
         "device type\n"},
        {{"fw", "info", writeImage(dir, "ZOVA-01.07"), "--type", "63", "--serial", "8143133"},
         1,
         "accepted=no\nversion=ZOVA-01.07\ncompile=none\npayload=526\n"
         "reason=Version must be higher than ZOVA-01.07\n"},
        {{"fw", "info", writeImage(dir, "VAZA-2.20", "31.02.2021 00:00:00", 10)},
         0,
         "accepted=yes\nversion=VAZA-2.20\ncompile=none\npayload=10\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--lang", "en"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runProgram(ZR_ZRCTL_PATH, args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(FirmwareCli, InfoOnABrokenOrMissingFileFails) {
    test::TempDir dir;
    const std::string path = writeImage(dir, "DOZE-01.30");
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put('\x01');
    }
    auto r = runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "fw", "info", path, "--type", "53"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("reason=Firmware file checksum error\n"), std::string::npos) << r.out;
    r = runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "fw", "info", dir.file("none.eraw")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File does not exist"), std::string::npos) << r.err;
    r = runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "fw", "info", path, "--type", "x"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(FirmwareCli, FlashUpdatesTheDeviceAndPrintsTheNewVersion) {
    test::TempDir dir;
    test::SimRig rig(doze128(), {.openPort = false});
    const auto r =
        runProgram(ZR_ZRCTL_PATH, withPort(rig, {"flash", writeImage(dir, "DOZE-01.30")}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "version=DOZE-01.30\n");
    EXPECT_NE(r.err.find("Firmware updated successfully"), std::string::npos) << r.err;
    EXPECT_EQ(versionIn(rig), "DOZE-01.30");
}

TEST(FirmwareCli, AFailedFlashExitsWithTheNumberedMessage) {
    test::TempDir dir;
    test::SimRig rig(doze128(), {.openPort = false});
    rig.device.faults().loaderFaultCommand = 0xFE;
    rig.device.faults().loaderWrongCommandNext = true;
    const auto r =
        runProgram(ZR_ZRCTL_PATH, withPort(rig, {"flash", writeImage(dir, "DOZE-01.30")}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Reboot command send error 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Firmware updated successfully"), std::string::npos) << r.err;
}

TEST(FirmwareCli, FlashRefusesAnImageOfAnotherType) {
    test::TempDir dir;
    test::SimRig rig(doze128(), {.openPort = false});
    const auto r =
        runProgram(ZR_ZRCTL_PATH, withPort(rig, {"flash", writeImage(dir, "VAZA-2.20")}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Firmware for another device type"), std::string::npos) << r.err;
    EXPECT_EQ(versionIn(rig), "DOZE-1.28");
}

TEST(FirmwareCli, SearchFindsADeviceStuckInItsLoaderAndFlashesIt) {
    test::TempDir dir;
    auto setup = doze128();
    setup.inLoader = true;
    setup.address = 0x3A;
    setup.line = {115200, platform::FrameFormat::N1};
    test::SimRig rig(setup, {.openPort = false});
    const auto r =
        runProgram(ZR_ZRCTL_PATH, withPort(rig, {"fw", "search", "--seconds", "10", "--flash",
                                                 writeImage(dir, "DOZE-01.30")}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "addr=3A type=53\nversion=DOZE-01.30\n");
    EXPECT_FALSE(rig.device.inLoader());
}

// An image from zrsim make-image, flashed over a line whose timing zrsim emulates at
// 9600 bit/s: a full block takes 566 ms on the wire there, longer than the loader's 400 ms
// to answer, which count from the end of the request.
TEST(FirmwareCli, AnImageOfZrsimFlashesAt9600BitsWithTheWireTimed) {
    using namespace std::chrono_literals;
    test::TempDir dir;
    const std::string image = dir.file("DOZE-01.30.eraw");
    auto r = runProgram(ZR_ZRSIM_PATH, {"make-image", "--type", "53", "--version", "1.30",
                                        "--size", "1100", "--date", "14.03.2021 10:20:30", image});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "file=" + image + "\nversion=DOZE-01.30\nsize=1100\ndate=14.03.2021 10:20:30\n");

    const std::string link = dir.file("vure");
    test::ChildProcess device(ZR_ZRSIM_PATH, {"--type", "53", "--version", "DOZE-1.28", "--addr",
                                              "D0", "--baud", "9600", "--wire-time", "--link", link});
    ASSERT_TRUE(device.waitForPath(link, 5s)) << device.output();
    r = runProgram(ZR_ZRCTL_PATH, {"--port", link, "--addr", "D0", "--baud", "9600", "--lang", "en",
                                   "flash", image});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "version=DOZE-01.30\n");
    EXPECT_EQ(r.err.find("Firmware upload error"), std::string::npos) << r.err;
}

// make-image writes through the one image encoder: the program's check takes what it
// wrote, for the type it was made for.
TEST(FirmwareCli, ZrsimMakesImagesTheProgramAccepts) {
    test::TempDir dir;
    const struct {
        const char* type;
        const char* version;
        const char* text;
    } cases[] = {{"52", "2.20", "VAZA-02.20"}, {"64", "01.26", "DUZI-01.26"},
                 {"71", "2.14", "ZOVA-02.14"}, {"72", "3.05", "VIVO-03.05"}};
    for (const auto& c : cases) {
        // A name that starts with "-" follows "--".
        const std::string image = dir.file(std::string("-") + c.text + ".eraw");
        auto r = runProgram(ZR_ZRSIM_PATH,
                            {"make-image", "--version", c.version, "--type", c.type, "--", image});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("version=") + c.text + "\nsize=32768\n"),
                  std::string::npos)
            << r.out;
        r = runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "fw", "info", image, "--type", c.type});
        EXPECT_EQ(r.exitCode, 0) << c.text << r.err;
        EXPECT_NE(r.out.find(std::string("accepted=yes\nversion=") + c.text), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("payload=32768\n"), std::string::npos) << r.out;
    }
    const std::vector<std::vector<std::string>> bad{
        {"make-image", "--type", "54", "--version", "1.30", dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "1.3", dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "130", dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "1.30", "--size", "0", dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "1.30", "--size", "1048577", dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "1.30", "--date", "31.02.2021 10:00:00",
         dir.file("x.eraw")},
        {"make-image", "--type", "53", "--version", "1.30"},
        {"make-image", "--type", "53", "--version", "1.30", "a.eraw", "b.eraw"},
        {"make-image", "--type", "53", "--version", "1.30", "--bogus", "a.eraw"},
    };
    for (const auto& args : bad) {
        const auto r = runProgram(ZR_ZRSIM_PATH, args);
        EXPECT_EQ(r.exitCode, 2) << args.back() << r.err;
        EXPECT_NE(r.err.find("usage: zrsim make-image"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.file("x.eraw")));
    const auto help = runProgram(ZR_ZRSIM_PATH, {"make-image", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--type 53 --version 1.30 gives"), std::string::npos) << help.out;
}

TEST(FirmwareCli, SearchWithNothingInItsLoaderEndsWithNoResult) {
    test::SimRig rig(doze128(), {.openPort = false});
    const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"fw", "search", "--seconds", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Search returned no result"), std::string::npos) << r.err;
}

struct UpdateRig {
    UpdateRig() {
        for (const char* name : {"VAZA-2.20", "ZOVA-2.19", "VIVO-2.19", "DOZE-01.30", "DUZI-1.26"})
            EXPECT_TRUE(firmware::UpdateStore(serverFolder())
                            .write(name, 1600000000, link::Bytes(64, 0x17)));
        server = std::make_unique<sim::UpdateServer>(serverFolder());
    }
    fs::path serverFolder() const { return fs::path(dir.path()) / "server"; }
    std::string store() const { return dir.file("store"); }
    std::string address() const { return "127.0.0.1:" + std::to_string(server->port()); }

    test::TempDir dir;
    std::unique_ptr<sim::UpdateServer> server;
};

TEST(FirmwareCli, FetchRefreshesTheStoreForEveryFamily) {
    UpdateRig u;
    auto r =
        runProgram(ZR_ZRCTL_PATH, {"fw", "fetch", "--store", u.store(), "--server", u.address()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "family=VAZA result=downloaded\nfamily=ZOVA result=downloaded\nfamily=VIVO "
              "result=downloaded\n"
              "family=DOZE result=downloaded\nfamily=DUZI result=downloaded\n");
    EXPECT_TRUE(fs::exists(fs::path(u.store()) / "DUZI-1.26.eraw"));
    r = runProgram(ZR_ZRCTL_PATH, {"fw", "fetch", "--store", u.store(), "--server", u.address()});
    EXPECT_EQ(r.out.find("downloaded"), std::string::npos) << r.out;
}

TEST(FirmwareCli, FetchWithoutAServerSaysSo) {
    test::TempDir home;
    const auto r =
        runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "fw", "fetch", "--store", home.file("store")},
                   {"", {{"ZRCONF_HOME", home.path()}}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("No update server configured"), std::string::npos) << r.err;
}

TEST(FirmwareCli, CheckOffersTheNewerImageAndFlashesItOnlyWhenAskedTo) {
    UpdateRig u;
    test::SimRig rig(doze128(), {.openPort = false});
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"fw", "check", "--store", u.store(),
                                                      "--server", u.address(), "--no"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "offer=DOZE-01.30\nupdate=declined\n");
    EXPECT_EQ(versionIn(rig), "DOZE-1.28");

    r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"fw", "check", "--store", u.store(), "--server",
                                                 u.address(), "--yes"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "offer=DOZE-01.30\nversion=DOZE-01.30\n");
    EXPECT_EQ(versionIn(rig), "DOZE-01.30");

    r = runProgram(ZR_ZRCTL_PATH,
                   withPort(rig, {"fw", "check", "--store", u.store(), "--server", u.address()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "update=none\n");
    EXPECT_NE(r.err.find("Firmware update is not required"), std::string::npos) << r.err;
}

TEST(FirmwareCli, ZrsimServesAStoreAndRunsADeviceStuckInItsLoader) {
    using namespace std::chrono_literals;
    UpdateRig u;
    test::ChildProcess server(
        ZR_ZRSIM_PATH, {"update-server", "--store", u.serverFolder().string(), "--port", "0"});
    ASSERT_TRUE(server.waitForOutput("\n", 5s)) << server.output();
    const std::string port = server.output().substr(0, server.output().find('\n'));
    auto r = runProgram(ZR_ZRCTL_PATH,
                        {"fw", "fetch", "--store", u.store(), "--server", "127.0.0.1:" + port});
    EXPECT_EQ(r.exitCode, 0) << r.err << server.output();
    EXPECT_TRUE(fs::exists(fs::path(u.store()) / "DOZE-01.30.eraw"));

    const std::string link = u.dir.file("loader-pty");
    test::ChildProcess device(ZR_ZRSIM_PATH, {"--type", "64", "--in-loader", "--addr", "D4",
                                              "--baud", "115200", "--link", link});
    ASSERT_TRUE(device.waitForPath(link, 5s)) << device.output();
    r = runProgram(ZR_ZRCTL_PATH, {"--port", link, "--baud", "115200", "--lang", "en", "identify"});
    EXPECT_EQ(r.exitCode, 1) << "no Modbus answer from a loader";
    r = runProgram(ZR_ZRCTL_PATH,
                   {"--port", link, "--lang", "en", "fw", "search", "--seconds", "5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "addr=D4 type=64\n");
}

}  // namespace
}  // namespace zr::cli
