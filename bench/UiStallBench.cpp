// How long the main window's event loop can be kept from running while the device
// session works: the window with a simulated device polled every 200 ms, and with the
// device silent (an identification attempt on every tick, each waiting out its
// time-out). A 1 ms timer on the window's thread records the longest gap between its
// ticks; a stall is that gap minus the 1 ms interval.
//
//   ui_stall_bench [--seconds N]     (default 10 s per case; offscreen)
#include <QApplication>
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
#include "gui/app/SessionHooks.h"
#include "gui/app/TForm1.h"
#include "gui/widgets/Panel.h"
#include "sim/Behaviours.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;

struct Stalls {
    double longestMs = 0;
    double p999Ms = 0;
    int ticks = 0;
    int overTwentyMs = 0;
};

Stalls measure(QApplication& app, std::uint8_t type, bool silent, int baudIndex, int seconds) {
    QTemporaryDir home;
    qputenv("ZRCONF_HOME", home.path().toUtf8());
    {
        std::ofstream ini((home.path() + "/CR.ini").toStdString());
        ini << "[COMUNICATION]\r\nBaudIndex=" << baudIndex << "\r\n";
    }
    sim::DeviceSetup setup;
    setup.typeCode = type;
    setup.version = sim::defaultVersion(type);
    setup.line = {platform::speedFromIndex(baudIndex), platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    device.faults().silent = silent;
    sim::PtyEndpoint endpoint(device, {});
    qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(endpoint.path()));

    auto form = std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->setWritesSettingsAtExit(false);
    form->show();

    std::vector<double> gaps;
    bench::StallMeter meter([&](double stall, double) { gaps.push_back(stall); });
    // Measure once the link restart has had its chance to run (500 ms after showing).
    QTimer::singleShot(1000, [&] { meter.start(); });
    QTimer::singleShot(1000 + seconds * 1000, [&] { app.quit(); });
    app.exec();
    meter.stop();
    const QString identified = form->bar.Panel2->text();
    form.reset();

    Stalls s;
    s.ticks = static_cast<int>(gaps.size());
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        s.longestMs = std::max(0.0, gaps.back());
        s.p999Ms = std::max(0.0, gaps[std::min(gaps.size() - 1, gaps.size() * 999 / 1000)]);
        s.overTwentyMs = static_cast<int>(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 20; }));
    }
    std::printf("  device panel shows \"%s\"\n", qPrintable(identified));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: ui_stall_bench [--seconds N]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    struct Case {
        const char* name;
        std::uint8_t type;
        bool silent;
        int baudIndex;
    } cases[] = {
        {"card reader polled every 200 ms, 9600 bit/s", 52, false, 0},
        {"fuel controller polled (3 reads a tick), 9600 bit/s", 53, false, 0},
        {"no device answering (identification every tick)", 52, true, 0},
    };
    std::printf("Longest stall of the window's event loop, %d s per case (target: under 20 ms)\n\n", seconds);
    bool met = true;
    for (const auto& c : cases) {
        std::printf("%s\n", c.name);
        const Stalls s = measure(app, c.type, c.silent, c.baudIndex, seconds);
        std::printf("  %d ticks of a 1 ms timer; longest stall %.2f ms, 99.9th percentile %.2f ms, stalls over 20 ms: %d\n\n",
                    s.ticks, s.longestMs, s.p999Ms, s.overTwentyMs);
        met = met && s.longestMs < 20;
    }
    std::printf("target %s\n", met ? "met" : "MISSED");
    return 0;
}
