// How long the main window's event loop is kept from running while a long operation
// meets a fault on the line: the card list written and read (400 cards) and the event
// log downloaded (1024 records), each with one answer in a hundred lost, one in a
// hundred spoilt, the device going silent halfway and the port vanishing halfway (the
// USB adapter pulled out). A 1 ms timer on the window's thread records the longest gap
// between its ticks, less the interval, from the click until the window shows the
// outcome; the outcome is the last line of the log. The device answers at the pace of a
// real line.
//
//   fault_stall_bench      (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "StallMeter.h"
#include "core/app/Language.h"
#include "core/app/StartOptions.h"
#include "core/cards/CardTransfer.h"
#include "gui/app/DeviceController.h"
#include "gui/app/LogPanel.h"
#include "gui/app/MainMenu.h"
#include "gui/app/SessionHooks.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/services/EventLogControl.h"
#include "sim/Behaviours.h"
#include "sim/EventLog.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;

enum class Operation { WriteCards, ReadCards, DownloadLog };
enum class Fault { LoseOnePercent, SpoilOnePercent, SilentHalfway, PortGoneHalfway };

const char* nameOf(Operation op) {
    switch (op) {
        case Operation::WriteCards: return "card write, 400 cards";
        case Operation::ReadCards: return "card read, 400 cards";
        case Operation::DownloadLog: return "log download, 1024 records";
    }
    return "";
}

const char* nameOf(Fault fault) {
    switch (fault) {
        case Fault::LoseOnePercent: return "1 % lost";
        case Fault::SpoilOnePercent: return "1 % bad CRC";
        case Fault::SilentHalfway: return "silent halfway";
        case Fault::PortGoneHalfway: return "port gone halfway";
    }
    return "";
}

cards::CardList makeCards(std::uint64_t base) {
    cards::CardList list;
    for (std::uint64_t i = 0; i < 400; ++i) list.push_back({.number = base + i * 3, .format = 1});
    cards::sortByNumber(list);
    return list;
}

// Runs the event loop until `done` holds or `ms` pass; false when the time ran out. The
// signals that can make `done` hold quit `loop`, so nothing is polled.
bool waitFor(QEventLoop& loop, const std::function<bool()>& done, int ms) {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(ms);
    while (!done() && limit.isActive()) loop.exec();
    return done();
}

QString lastLogLine(gui::TForm1& form) {
    const QTextBlock last = form.mLog->document()->lastBlock();
    for (QTextBlock b = last; b.isValid(); b = b.previous())
        if (!b.text().trimmed().isEmpty()) return b.text();
    return {};
}

struct Figures {
    bool ran = false;
    double seconds = 0;
    double longestMs = 0;
    long ticks = 0;
    int rounds = 0;
    QString outcome;
};

Figures measure(Operation op, Fault fault) {
    Figures f;
    QTemporaryDir home;
    qputenv("ZRCONF_HOME", home.path().toUtf8());
    {
        std::ofstream ini((home.path() + "/CR.ini").toStdString());
        ini << "[COMMON]\r\nLanguage=English\r\n[COMUNICATION]\r\nBaudIndex=4\r\n";
    }
    const std::uint8_t type = op == Operation::DownloadLog ? 53 : 52;
    sim::DeviceSetup setup;
    setup.typeCode = type;
    setup.version = sim::defaultVersion(type);
    setup.line = {115200, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    if (op == Operation::DownloadLog)
        sim::fillEventLog(*device.eventLog(), sim::EventLogFill::Full, device.address(),
                          setup.version);
    // Answers take the time their bytes take on a real line, so the window sees the
    // operation at the pace a real adapter gives it.
    auto endpoint = std::make_unique<sim::PtyEndpoint>(
        device, sim::PtyEndpoint::Options{.linkPath = "", .wireTime = true});
    qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(endpoint->path()));

    QEventLoop waiting;  // made before the window, which signals it, and gone after it
    auto form =
        std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->setWritesSettingsAtExit(false);
    bool connected = false;
    QObject::connect(form->device(), &gui::DeviceController::deviceConnected,
                     [&] {
                         connected = true;
                         waiting.quit();
                     });
    form->show();
    if (!waitFor(waiting, [&] { return connected; }, 10000)) {
        f.outcome = "the window did not find the device";
        return f;
    }
    waitFor(waiting, [] { return false; }, 500);  // the reads that follow a connection end

    bool ended = false;
    auto& transfer = form->cardsController->transfer();
    QObject::connect(&transfer, &gui::CardTransferControl::writeApplied, [&] {
        ended = true;
        waiting.quit();
    });
    QObject::connect(&transfer, &gui::CardTransferControl::readApplied, [&] {
        ended = true;
        waiting.quit();
    });
    QObject::connect(form->eventLog, &gui::EventLogControl::downloaded, [&] {
        ended = true;
        waiting.quit();
    });
    form->eventLog->askToView = [](const QString&) { return false; };
    std::function<void()> start;
    int answers = 0;  // about how many answers the operation takes
    switch (op) {
        case Operation::WriteCards:
            form->cardsPage->cardList->replaceList(makeCards(90000));
            start = [&] { form->cardsPage->ui.btSaveCards->click(); };
            answers = 24;
            break;
        case Operation::ReadCards: {
            // The device's list is written first on a clean line.
            form->cardsPage->cardList->replaceList(makeCards(5000));
            form->cardsPage->ui.btSaveCards->click();
            if (!waitFor(waiting, [&] { return ended; }, 20000)) {
                f.outcome = "the list could not be put on the device";
                return f;
            }
            ended = false;
            form->cardsPage->cardList->replaceList({});
            start = [&] { form->cardsPage->ui.bReadCards->click(); };
            answers = 24;
            break;
        }
        case Operation::DownloadLog:
            start = [&] { form->menu.miLog->trigger(); };
            answers = 1024;
            break;
    }
    auto& faults = device.faults();
    switch (fault) {
        case Fault::LoseOnePercent: faults.loseRatePermille = 10; break;
        case Fault::SpoilOnePercent: faults.corruptRatePermille = 10; break;
        case Fault::SilentHalfway: faults.dropAfter = answers / 2; break;
        case Fault::PortGoneHalfway: faults.hangUpAfter = answers / 2; break;
    }

    bench::StallMeter meter([&](double stall, double) {
        f.longestMs = std::max(f.longestMs, stall);
        ++f.ticks;
    });
    meter.start();
    // On the noisy line an operation of a few dozen answers may get through untouched:
    // it is run again until the line has struck.
    const bool noisy = fault == Fault::LoseOnePercent || fault == Fault::SpoilOnePercent;
    do {
        ++f.rounds;
        ended = false;
        start();
        f.ran = waitFor(waiting, [&] { return ended; }, 120000);
    } while (f.ran && noisy && faults.rateFaultsMade == 0 && f.rounds < 50);
    meter.stop();
    f.seconds = meter.secondsSinceMade();
    f.outcome = f.ran ? lastLogLine(*form) : "no outcome within 120 s";
    if (noisy)
        f.outcome += QString(" (round %1; the line struck %2 times)")
                         .arg(f.rounds)
                         .arg(faults.rateFaultsMade.load());
    form.reset();
    qunsetenv("ZRCONF_EXTRA_PORTS");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::setLanguage(app::Language::English);
    std::printf("Window stalls during long operations meeting a fault (115200 bit/s)\n");
    std::printf("%-28s %-18s %8s %8s %10s  %s\n", "operation", "fault", "time s", "ticks",
                "stall ms", "outcome (last log line)");
    double worst = 0;
    bool allRan = true;
    for (const Operation op : {Operation::WriteCards, Operation::ReadCards, Operation::DownloadLog})
        for (const Fault fault : {Fault::LoseOnePercent, Fault::SpoilOnePercent,
                                  Fault::SilentHalfway, Fault::PortGoneHalfway}) {
            const Figures f = measure(op, fault);
            worst = std::max(worst, f.longestMs);
            allRan = allRan && f.ran;
            std::printf("%-28s %-18s %8.2f %8ld %10.2f  %s\n", nameOf(op), nameOf(fault),
                        f.seconds, f.ticks, f.longestMs, f.outcome.toStdString().c_str());
            std::fflush(stdout);
        }
    std::printf("longest stall %.2f ms; target (every operation ended, no stall over 20 ms) %s\n",
                worst, allRan && worst < 20 ? "met" : "MISSED");
    return 0;
}
