// The card list at its largest: 10000 cards.
//   1. Opening the card list file: reading its bytes, splitting the delimited text and
//      turning the rows into cards (target: under 100 ms).
//   2. Refilling the card table: the list replaced in the table's model and the table
//      painted (target: under 100 ms).
//   3. Sorting the table by card number, painted (target: under 100 ms).
//   4. Writing the list to a simulated card reader at 115200 bit/s with wire time
//      emulated, without surnames: 500 blocks of 20 records. The floor is what every
//      frame of the write takes on the wire plus the pauses the write makes (5 ms per
//      block and those around the surname register and the header). Target: within
//      1.10 x the floor.
//
//   card_list_bench [--runs N]     (default 5 runs of 1..3; offscreen unless QT_QPA_PLATFORM says
//   otherwise)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/cards/SurnameMode.h"
#include "core/link/ModbusFrame.h"
#include "core/link/ModbusLink.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/SerialPort.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "sim/Behaviours.h"
#include "sim/CardMemory.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;
using Clock = std::chrono::steady_clock;

constexpr double kTableTargetMs = 100;
constexpr double kWriteTargetRatio = 1.10;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

cards::CardList makeCards() {
    cards::CardList list;
    for (std::size_t i = 0; i < cards::kMaxCards; ++i) {
        cards::TInfoRow r;
        r.number = 0x9E3779B97F4A7C15ull * (i + 1);  // scattered, bit 63 set in about half
        r.format = static_cast<int>(i % 3);
        r.status = static_cast<int>(i % 2);
        r.name = "Водитель " + std::to_string(i);
        r.limit = static_cast<int>(i % 65536);
        r.mode = static_cast<int>(i % 3);
        list.push_back(r);
    }
    return list;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct WriteFigures {
    double seconds = 0;
    double floor = 0;
    bool written = false;
    bool exact = false;  // the device holds exactly the images
};

// The bytes of every frame of the write both ways, and the pauses it makes.
double writeFloorSeconds(std::size_t cards, const platform::LineSettings& line) {
    const auto layout = cards::recordLayout(false);
    std::size_t chars = 0;
    chars += 9 + 2 + link::kWriteAnswerLength;  // register 002C written
    chars += 8 + link::readAnswerLength(1);     // and read back
    for (std::size_t k = 0; k < cards; k += layout.recordsPerBlock) {
        const std::size_t n = std::min(layout.recordsPerBlock, cards - k);
        chars += 9 + n * layout.recordBytes + link::kWriteAnswerLength;
    }
    chars += 9 + cards::kCardListHeaderBytes + link::kWriteAnswerLength;  // the header
    const double wire = static_cast<double>(chars * line.bitsPerCharacter()) / line.baud;
    const std::size_t blocks = (cards + layout.recordsPerBlock - 1) / layout.recordsPerBlock;
    // 20 before and after register 002C is written, 20 before it is read back, 20 before
    // the blocks, 5 per block, 20 before the header.
    const double pauses = (20 + 20 + 20 + 20 + 5.0 * static_cast<double>(blocks) + 20) / 1000.0;
    return wire + pauses;
}

WriteFigures measureWrite(const cards::CardList& list) {
    sim::DeviceSetup setup;
    setup.typeCode = 52;
    setup.version = sim::defaultVersion(52);
    setup.line = {115200, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    sim::PtyEndpoint endpoint(device, {.linkPath = "", .wireTime = true});
    platform::SerialPort port;
    WriteFigures f;
    if (port.open(endpoint.path(), setup.line) != platform::OpenError::None) return f;
    link::ModbusLink modbus(port);
    modbus.setAddress(setup.address);

    cards::CardList copy = list;
    cards::WriteCardsInput in;
    in.surnamesSupported = true;
    in.surnameMode = false;
    in.images = cards::prepareCardImages(copy, false);
    app::NullLog log;
    cards::TransferProgress progress;
    const auto t0 = Clock::now();
    f.written = cards::writeCardList(modbus, platform::Clock::system(), log, progress, in).written;
    f.seconds = msSince(t0) / 1000.0;
    f.floor = writeFloorSeconds(list.size(), setup.line);
    std::vector<std::uint8_t> expected;
    for (const auto& image : in.images)
        expected.insert(expected.end(), image.begin(), image.begin() + 12);
    f.exact = device.cardMemory()->records(false, 0, list.size(), 12) == expected;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::setLanguage(app::Language::Russian);

    const cards::CardList list = makeCards();
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/CardListVURE.csv").toStdString();
    platform::writeFileAtomically(path, cards::writeCardListFile(cards::cardColumnTitles(), list));

    gui::CardListModel model;
    gui::CardTableView view;
    view.setCardModel(&model);
    view.resize(560, 328);
    view.show();
    QApplication::processEvents();

    std::vector<double> open, refill, sort;
    for (int run = 0; run < runs; ++run) {
        model.clear();
        QApplication::processEvents();

        auto t0 = Clock::now();
        std::string bytes;
        platform::readWholeFile(path, bytes);
        const auto file = cards::readCardListFile(bytes);
        cards::CardList read = cards::recordsFromFile(*file, true).cards;
        open.push_back(msSince(t0));
        if (read.size() != list.size()) {
            std::fprintf(stderr, "the file gave %zu cards\n", read.size());
            return 1;
        }

        t0 = Clock::now();
        model.loadList(std::move(read));
        view.viewport()->repaint();
        refill.push_back(msSince(t0));

        t0 = Clock::now();
        model.sortByNumber(run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        view.viewport()->repaint();
        sort.push_back(msSince(t0));
    }
    auto verdict = [](double ms) { return ms < kTableTargetMs ? "met" : "MISSED"; };
    std::printf("10000 cards, %d runs (median, worst):\n", runs);
    std::printf("  open the card list file  %7.1f ms  %7.1f ms  target < %.0f ms: %s\n",
                median(open), *std::max_element(open.begin(), open.end()), kTableTargetMs,
                verdict(median(open)));
    std::printf("  refill the table         %7.1f ms  %7.1f ms  target < %.0f ms: %s\n",
                median(refill), *std::max_element(refill.begin(), refill.end()), kTableTargetMs,
                verdict(median(refill)));
    std::printf("  sort by card number      %7.1f ms  %7.1f ms  target < %.0f ms: %s\n",
                median(sort), *std::max_element(sort.begin(), sort.end()), kTableTargetMs,
                verdict(median(sort)));

    const WriteFigures w = measureWrite(list);
    if (!w.written || !w.exact) {
        std::fprintf(stderr, "the write to the simulator failed\n");
        return 1;
    }
    const double ratio = w.seconds / w.floor;
    std::printf(
        "  write to the device      %7.2f s   floor %.2f s  ratio %.3f  target <= %.2f: %s\n",
        w.seconds, w.floor, ratio, kWriteTargetRatio,
        ratio <= kWriteTargetRatio ? "met" : "MISSED");
    return 0;
}
