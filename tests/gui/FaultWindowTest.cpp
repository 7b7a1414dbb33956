// The window while a card-list transfer meets a fault halfway: the device going silent
// or its port vanishing. The window keeps taking events while the device thread waits
// out its time-outs, and the log says the transfer failed. A write leaves the window's
// list as it was; a read shows the cards that arrived, counted as none read.
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "SimulatedDevice.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "sim/CardMemory.h"

using namespace zr;

Q_DECLARE_METATYPE(zr::cards::ReadCardsResult)
Q_DECLARE_METATYPE(zr::cards::SaveCardsResult)
using test::SimulatedDevice;

namespace {

cards::CardList makeCards(std::size_t count, std::uint64_t base) {
    cards::CardList list;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({.name = "N" + std::to_string(i), .number = base + i * 3});
    cards::sortByNumber(list);
    return list;
}

}  // namespace

class FaultWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

  private slots:
    void init() {
        app::setLanguage(app::Language::English);
        home_ = std::make_unique<test::GuiHome>();
    }
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void aTransferMeetingAFaultLeavesTheListAndTheWindowLive_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("portVanishes");
        QTest::addColumn<QString>("said");
        QTest::newRow("write, device silent") << true << false << "Error while writing cards";
        QTest::newRow("write, port gone") << true << true << "Error while writing cards";
        QTest::newRow("read, device silent") << false << false << "Error while reading cards";
        QTest::newRow("read, port gone") << false << true << "Error while reading cards";
    }
    void aTransferMeetingAFaultLeavesTheListAndTheWindowLive() {
        QFETCH(bool, write);
        QFETCH(bool, portVanishes);
        QFETCH(QString, said);
        SimulatedDevice sim(52);  // 115200 bit/s
        home_->writeSettings(
            "[COMMON]\r\nLanguage=English\r\nMainForm=0,0,955,670,0,1\r\n"
            "[COMUNICATION]\r\nBaudIndex=4\r\n");
        auto form = std::make_unique<gui::TForm1>(app::StartOptions{},
                                                  std::make_unique<gui::SessionHooks>());
        form->show();
        QVERIFY(test::ConnectionWatch(*form).wait());
        QVERIFY(test::settle(*form));

        // The device holds 400 cards; the window another 400.
        const auto theirs = makeCards(400, 5000);
        {
            auto list = theirs;
            const auto images = cards::prepareCardImages(list, false);
            std::vector<std::uint8_t> bytes;
            for (const auto& image : images)
                bytes.insert(bytes.end(), image.begin(), image.begin() + 12);
            sim.device.cardMemory()->setRecords(false, 0, bytes, 12);
            const auto header =
                cards::encodeCardListHeader({1700000000, 400, cards::cardListChecksum(images, 12)});
            sim.device.withMemory(
                [&](sim::RegisterMemory& m) { m.setBytes(cards::kCurrentList.header, header); });
        }
        auto mine = makeCards(400, 90000);
        for (auto& r : mine) r.name.clear();
        gui::CardListModel& model = *form->cardsPage->cardList;
        model.replaceList(mine);

        auto& transfer = form->cardsController->transfer();
        auto spy = [&]() -> std::unique_ptr<QSignalSpy> {
            if (write)
                return std::make_unique<QSignalSpy>(&transfer,
                                                    &gui::CardTransferControl::writeApplied);
            return std::make_unique<QSignalSpy>(&transfer, &gui::CardTransferControl::readApplied);
        };
        const auto appliedSpy = spy();
        QSignalSpy& applied = *appliedSpy;
        // Halfway through the 20 blocks, each a little slow, the fault strikes.
        sim.device.faults().delayMs = 5;
        const int halfway = sim.device.answerCount() + 10;
        (portVanishes ? sim.device.faults().hangUpAfter : sim.device.faults().dropAfter) = 10;

        // Events the window takes while the transfer runs, and while it waits out the
        // time-out of a silent device. A port that is gone fails at once: no waiting.
        int takenWhileRunning = 0;
        int takenWhileWaiting = 0;
        QTimer beat;
        beat.setInterval(10);
        connect(&beat, &QTimer::timeout, [&] {
            if (!applied.isEmpty()) return;
            ++takenWhileRunning;
            if (sim.device.answerCount() >= halfway) ++takenWhileWaiting;
        });
        beat.start();
        (write ? form->cardsPage->ui.btSaveCards : form->cardsPage->ui.bReadCards)->click();
        QVERIFY(applied.wait(20000));
        beat.stop();
        if (portVanishes) QVERIFY(sim.endpoint->hungUp());

        QVERIFY2(takenWhileRunning > 0, "the window took no event while the transfer ran");
        if (!portVanishes)
            QVERIFY2(takenWhileWaiting > 0, "the window took no event while the line was dead");
        QVERIFY(test::logText(*form).contains(said));
        QVERIFY(!test::logText(*form).contains("Cards written"));
        QVERIFY(!test::logText(*form).contains("Total cards read"));
        // A read cut short would pass part of the device's list for the whole of it: the
        // window keeps its own list, and says so.
        QCOMPARE(model.list(), mine);
        if (!write)
            QVERIFY(test::logText(*form).contains(
                "The card list in the window was kept: the device's list was not read completely"));
        QVERIFY(form->port.ProgressBar1->isHidden());
        if (write) {
            // The device's header still describes its own list.
            const auto header = cards::decodeCardListHeader(sim.device.withMemory(
                [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
            QCOMPARE(header->count, std::uint16_t(400));
        }
    }
};

QTEST_MAIN(FaultWindowTest)
#include "FaultWindowTest.moc"
