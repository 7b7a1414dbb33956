// How long the main window's event loop is kept from running while the line scan runs
// from its dialog: a line of five devices answering at the pace of a real line (wire time,
// 5 ms latency), scanned over 32 addresses at every speed and format, so that the dialog
// fills its table, shows its warnings and moves its progress bar as a scan of everything
// does. A 1 ms timer on the window's thread records the longest gap between its ticks,
// less the interval, from the scan's start until the dialog shows its end.
//
//   scan_stall_bench [--runs N] [--idle]   (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// --idle measures the same window for the same time without a scan: what the machine's
// load alone does to the loop, to tell the scan's share from the scheduler's.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "StallMeter.h"
#include "core/app/CaptionTable.h"
#include "core/app/StartOptions.h"
#include "gui/app/DeviceController.h"
#include "gui/app/ScanDialog.h"
#include "gui/app/SessionHooks.h"
#include "gui/app/TForm1.h"
#include "sim/SimLine.h"
#include "sim/SimOptions.h"

namespace {

using namespace zr;
using platform::FrameFormat;

sim::DeviceSetup device(std::uint8_t type, std::uint8_t address, int baud, FrameFormat format,
                        std::uint32_t serial) {
    sim::DeviceSetup s;
    s.typeCode = type;
    s.version = sim::defaultVersion(type);
    s.address = address;
    s.line = {baud, format};
    s.serial = serial;
    s.latencyMs = 5;
    return s;
}

bool waitFor(QEventLoop& loop, const std::function<bool()>& done, int ms) {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(ms);
    while (!done() && limit.isActive()) loop.exec();
    return done();
}

struct Figures {
    bool ran = false;
    double seconds = 0;
    double longestMs = 0;
    long ticks = 0;
    long over20 = 0;
    int rows = 0;
    std::vector<double> stallsAt;  // seconds from the start, of each stall over 20 ms
    std::vector<double> findsAt;   // of each device the table took
};

Figures measure(bool idle) {
    Figures f;
    QTemporaryDir home;
    qputenv("ZRCONF_HOME", home.path().toUtf8());
    {
        std::ofstream ini((home.path() + "/CR.ini").toStdString());
        ini << "[COMMON]\r\nLanguage=English\r\n[COMUNICATION]\r\nBaudIndex=4\r\n";
    }
    const std::vector<sim::DeviceSetup> setups{
        device(63, 0xF0, 115200, FrameFormat::N1, 1), device(53, 0xE0, 19200, FrameFormat::O1, 2),
        device(64, 0xE3, 57600, FrameFormat::N2, 3),  device(52, 0xF5, 38400, FrameFormat::N1, 4),
        device(72, 0xFF, 9600, FrameFormat::O1, 5),   device(52, 0xF8, 115200, FrameFormat::N1, 6),
        device(52, 0xF8, 115200, FrameFormat::N1, 7)};
    auto line = std::make_unique<sim::SimLine>(setups, sim::PtyEndpoint::Options{"", true});
    qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(line->endpoint->path()));

    QEventLoop waiting;
    auto form =
        std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->setWritesSettingsAtExit(false);
    bool connected = false;
    bool ended = false;
    QObject::connect(form->device(), &gui::DeviceController::deviceConnected, [&] {
        connected = true;
        waiting.quit();
    });
    QObject::connect(form->device(), &gui::DeviceController::scanFinished, [&] {
        ended = true;
        waiting.quit();
    });
    form->show();
    if (!waitFor(
            waiting, [&] { return connected; }, 10000)) {
        std::fprintf(stderr, "the window did not find the device\n");
        return f;
    }
    waitFor(
        waiting, [] { return false; }, 500);

    gui::ScanDialog& dialog = *form->scanDialog;
    dialog.ui.edScanAddrs->setText("E0-FF");
    double start = 0;
    bench::StallMeter meter([&](double stall, double at) {
        f.longestMs = std::max(f.longestMs, stall);
        if (stall > 20.0) {
            ++f.over20;
            f.stallsAt.push_back(at - start);
        }
        ++f.ticks;
    });
    QObject::connect(form->device(), &gui::DeviceController::scanFound,
                     [&] { f.findsAt.push_back(meter.secondsSinceMade() - start); });
    start = meter.secondsSinceMade();
    meter.start();
    if (idle) {
        f.ran = true;
        waitFor(
            waiting, [] { return false; }, 15000);
    } else {
        dialog.openFromList();
        f.ran = waitFor(
            waiting, [&] { return ended && !dialog.running(); }, 120000);
    }
    meter.stop();
    f.seconds = meter.secondsSinceMade() - start;
    f.rows = dialog.ui.sgScan->rowCount();
    dialog.hide();
    form.reset();
    line.reset();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 1;
    bool idle = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--idle") == 0) idle = true;
    }
    QApplication app(argc, argv);
    bool ok = true;
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        const Figures f = measure(idle);
        worst = std::max(worst, f.longestMs);
        std::printf(
            "run %d: %.1f s, %d devices listed, longest stall %.1f ms, %ld of %ld ticks over 20 "
            "ms%s\n",
            run + 1, f.seconds, f.rows, f.longestMs, f.over20, f.ticks,
            f.ran ? "" : " (did not end)");
        if (!f.stallsAt.empty()) {
            std::printf("  stalls over 20 ms at");
            for (const double t : f.stallsAt) std::printf(" %.2f", t);
            std::printf(" s; devices listed at");
            for (const double t : f.findsAt) std::printf(" %.2f", t);
            std::printf(" s\n");
        }
        ok = ok && f.ran && (idle || f.rows == 5);
    }
    std::printf("longest stall over %d run(s): %.1f ms (target: none over 20 ms)\n", runs, worst);
    return ok ? 0 : 1;
}
