// A long run of the main window with a simulated card reader: the cable pulled and
// plugged in again every 5 s, a card laid on the reader every second, the configuration
// written to the device every 30 s. Reports the resident memory at the start and at the
// end, the longest stall of the window's event loop (a 1 ms timer on the window's thread
// records the longest gap between its ticks, less the 1 ms interval), and whether the
// device was found again after every plugging in.
//
//   soak_bench [--seconds N]     (default 600; ZR_SOAK_SECONDS works too; offscreen unless
//                                 QT_QPA_PLATFORM says otherwise)
#include <unistd.h>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "StallMeter.h"
#include "core/app/StartOptions.h"
#include "gui/app/DeviceController.h"
#include "gui/app/SessionHooks.h"
#include "gui/app/TForm1.h"
#include "gui/config/SettingsPage.h"
#include "sim/Behaviours.h"
#include "sim/DeviceStatus.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;

// Resident memory of this process, in kilobytes.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int secondsWanted(int argc, char** argv) {
    int seconds = 600;
    if (const char* env = std::getenv("ZR_SOAK_SECONDS")) seconds = std::atoi(env);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: soak_bench [--seconds N]\n");
            std::exit(2);
        }
    }
    return std::max(10, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = secondsWanted(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir home;
    qputenv("ZRCONF_HOME", home.path().toUtf8());
    {
        std::ofstream ini((home.path() + "/CR.ini").toStdString());
        ini << "[COMMON]\r\nLanguage=English\r\n[COMUNICATION]\r\nBaudIndex=4\r\n";
    }
    sim::DeviceSetup setup;
    setup.typeCode = 52;
    setup.version = sim::defaultVersion(52);
    setup.line = {115200, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    sim::PtyEndpoint endpoint(device, {});
    qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(endpoint.path()));

    auto form =
        std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->setWritesSettingsAtExit(false);
    form->show();

    // Reconnections: every plugging in waits for the window to report the device.
    int plugs = 0;
    int foundAgain = 0;
    int pulls = 0;
    bool awaiting = false;
    bool connected = false;
    QObject::connect(form->device(), &gui::DeviceController::deviceConnected, [&] {
        connected = true;
        if (awaiting) {
            awaiting = false;
            ++foundAgain;
        }
    });
    QObject::connect(form->device(), &gui::DeviceController::deviceLost,
                     [&] { connected = false; });

    double longestMs = 0;
    double longestAtS = 0;
    long ticks = 0;
    long overTwentyMs = 0;
    std::vector<double> stallTimes;  // when the stalls over 20 ms came, the first 40
    bench::StallMeter meter([&](double stall, double at) {
        ++ticks;
        if (stall > 20) {
            ++overTwentyMs;
            if (overTwentyMs <= 40) stallTimes.push_back(at);
        }
        if (stall > longestMs) {
            longestMs = stall;
            longestAtS = at;
        }
    });

    long startKb = 0;
    int saves = 0;
    int savesSkipped = 0;
    int cards = 0;
    QTimer cable;
    cable.setInterval(5000);
    QObject::connect(&cable, &QTimer::timeout, [&] {
        const bool pull = !device.faults().silent;
        if (pull) {
            ++pulls;
            if (awaiting)
                std::printf("  not found again before the pull at %.0f s\n",
                            meter.secondsSinceMade());
            awaiting = false;
        } else {
            ++plugs;
            awaiting = true;
        }
        device.faults().silent = pull;
    });
    QTimer card;
    card.setInterval(1000);
    QObject::connect(&card, &QTimer::timeout, [&] {
        ++cards;
        sim::presentCard(device, 0x1000000u + static_cast<std::uint64_t>(cards), 2);
        QTimer::singleShot(500, [&] { sim::removeCard(device); });
    });
    QTimer save;
    save.setInterval(30000);
    QObject::connect(&save, &QTimer::timeout, [&] {
        // Written while the cable is in: 2.5 s after a plugging in, the device is back.
        QTimer::singleShot(2500, [&] {
            if (!connected || device.faults().silent) {
                ++savesSkipped;
                return;
            }
            ++saves;
            form->settingsPage->ui.btSaveConfig->click();
        });
    });

    // The run starts once the window has found the device.
    QTimer::singleShot(2000, [&] {
        startKb = residentKb();
        meter.start();
        cable.start();
        card.start();
        save.start();
    });
    QTimer::singleShot(2000 + seconds * 1000, [&] { app.quit(); });
    std::printf("Soak: the window with a simulated card reader for %d s (115200 bit/s)\n", seconds);
    std::fflush(stdout);
    app.exec();
    meter.stop();
    const long endKb = residentKb();
    // The last plugging in may not have had its time yet.
    const bool lastPending = awaiting;

    std::printf("  resident memory: %.1f MB at the start, %.1f MB at the end (%+.1f MB)\n",
                startKb / 1024.0, endKb / 1024.0, (endKb - startKb) / 1024.0);
    std::printf(
        "  %ld ticks of a 1 ms timer; longest stall %.2f ms (at %.0f s), stalls over "
        "20 ms: %ld\n",
        ticks, longestMs, longestAtS, overTwentyMs);
    if (!stallTimes.empty()) {
        // Beside the times of the pulls (every 10 s from 7 s), the pluggings in (every
        // 10 s from 12 s) and the configuration writes (every 30 s from 34.5 s).
        std::printf("  stalls over 20 ms at (s):");
        for (const double t : stallTimes) std::printf(" %.1f", t);
        std::printf("\n");
    }
    std::printf("  cable pulled %d times, plugged in %d times, device found again %d times%s\n",
                pulls, plugs, foundAgain,
                lastPending ? " (the last plugging in still pending)" : "");
    std::printf(
        "  cards laid on the reader: %d; configuration writes: %d (skipped, device away: %d)\n",
        cards, saves, savesSkipped);
    const int expected = plugs - (lastPending ? 1 : 0);
    const bool met = endKb - startKb < 5 * 1024 && longestMs < 20 && foundAgain == expected;
    std::printf("target (growth under 5 MB, no stall over 20 ms, every reconnection made) %s\n",
                met ? "met" : "MISSED");
    form.reset();
    return 0;
}
