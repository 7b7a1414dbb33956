// The card list page with a simulated device: reading and writing the list through the
// device thread (the window stays live, the list comes in one piece), failures that
// leave the list as it was, reading at start-up, and copying and deleting new cards.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "SimulatedDevice.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "sim/CardMemory.h"
#include "sim/DeviceStatus.h"

using namespace zr;
using test::SimulatedDevice;

Q_DECLARE_METATYPE(zr::cards::ReadCardsResult)
Q_DECLARE_METATYPE(zr::cards::SaveCardsResult)

namespace {

cards::CardList makeCards(std::size_t count) {
    cards::CardList list;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({.status = int(i % 2),
                        .name = "N" + std::to_string(i),
                        .number = 1000 + (count - i) * 3,
                        .format = int(i % 3)});
    return list;
}

// Puts a list into the device's memory as a write would have left it.
void storeInDevice(SimulatedDevice& sim, cards::CardList list, std::uint32_t time) {
    const auto images = cards::prepareCardImages(list, false);
    std::vector<std::uint8_t> bytes;
    for (const auto& image : images) bytes.insert(bytes.end(), image.begin(), image.begin() + 12);
    sim.device.cardMemory()->setRecords(false, 0, bytes, 12);
    const auto header = cards::encodeCardListHeader(
        {time, static_cast<std::uint16_t>(list.size()), cards::cardListChecksum(images, 12)});
    sim.device.withMemory(
        [&](sim::RegisterMemory& m) { m.setBytes(cards::kCurrentList.header, header); });
}

std::unique_ptr<gui::TForm1> openWindow(const test::GuiHome& home, bool readOnStart = false) {
    home.writeSettings(QString("[COMMON]\r\nLanguage=English\r\nMainForm=0,0,955,670,%1,1\r\n"
                               "[COMUNICATION]\r\nBaudIndex=4\r\n")
                           .arg(readOnStart ? 1 : 0));
    auto form =
        std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->show();
    return form;
}

}  // namespace

class CardsDeviceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    static gui::CardListModel& model(gui::TForm1& form) { return *form.cardsPage->cardList; }
    static gui::CardTransferControl& transfer(gui::TForm1& form) {
        return form.cardsController->transfer();
    }

  private slots:
    void init() {
        app::setLanguage(app::Language::English);
        home_ = std::make_unique<test::GuiHome>();
    }
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void readReplacesTheListInOnePiece() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(45), 1700000000);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QSignalSpy applied(&transfer(*form), &gui::CardTransferControl::readApplied);
        QSignalSpy progress(form->device(), &gui::DeviceController::progressStart);
        QSignalSpy resets(&model(*form), &QAbstractItemModel::modelReset);
        form->cardsPage->ui.bReadCards->click();
        QVERIFY(applied.wait(8000));
        QCOMPARE(model(*form).size(), 45u);
        QCOMPARE(resets.count(), 1);  // one hand-over, not a row at a time
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress[0][0].toInt(), 45);
        QVERIFY(form->port.ProgressBar1->isHidden());
        auto sorted = makeCards(45);
        cards::sortByNumber(sorted);
        for (auto& r : sorted) r.name.clear();
        QCOMPARE(model(*form).list(), sorted);
        QVERIFY(test::logText(*form).contains("Total cards read - 45"));
        QCOMPARE(form->cardsPage->ui.lbTimeCreateListCards->text(),
                 QString("Card write time to device:  14.11.2023  22:13:20 "));
    }

    void readOnStartWhenTheBoxIsTicked() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(3), cards::kNoWriteTime);
        auto form = openWindow(*home_, true);
        QTRY_COMPARE_WITH_TIMEOUT(model(*form).size(), 3u, 8000);
        QCOMPARE(form->cardsPage->ui.lbTimeCreateListCards->text(), QString());
    }

    void writeSendsTheSortedListAndTheWindowStaysLive() {
        SimulatedDevice sim(52, 0x01, [](sim::DeviceSetup& s) {
            s.line = {115200, platform::FrameFormat::N1};
        });
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        model(*form).replaceList(makeCards(1000));
        QSignalSpy applied(&transfer(*form), &gui::CardTransferControl::writeApplied);
        // The window's thread takes progress while the blocks still go out: the bar
        // shows it before the device has its new header.
        sim.device.faults().delayMs = 10;
        int liveSteps = 0;
        connect(
            form->device(), &gui::DeviceController::progressStep, form.get(), [&](int position) {
                const auto header = cards::decodeCardListHeader(sim.device.withMemory(
                    [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
                if (header->count == cards::kErasedCount && form->port.ProgressBar1->isVisible() &&
                    form->port.ProgressBar1->value() == position)
                    ++liveSteps;
            });
        form->cardsPage->ui.btSaveCards->click();
        // Sorted at once, before the device thread sends it.
        QCOMPARE(model(*form).list().front().number, 1003u);
        QVERIFY(applied.wait(30000));
        QVERIFY(liveSteps > 0);
        QVERIFY(form->port.ProgressBar1->isHidden());
        QVERIFY(test::logText(*form).contains("Cards written - 1000"));
        const auto images = [&] {
            auto list = model(*form).list();
            return cards::prepareCardImages(list, false);
        }();
        std::vector<std::uint8_t> expected;
        for (const auto& image : images)
            expected.insert(expected.end(), image.begin(), image.begin() + 12);
        QVERIFY(sim.device.cardMemory()->records(false, 0, 1000, 12) == expected);
        QCOMPARE(form->cardsController->device().deviceCardCount, 1000u);
    }

    void failedTransfersLeaveTheListAsItWas() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(45), 0);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        auto mine = makeCards(30);
        cards::sortByNumber(mine);
        model(*form).replaceList(mine);

        QSignalSpy read(&transfer(*form), &gui::CardTransferControl::readApplied);
        sim.device.faults().silent = true;
        form->cardsPage->ui.bReadCards->click();
        QVERIFY(read.wait(8000));
        sim.device.faults().silent = false;
        QCOMPARE(model(*form).list(), mine);
        QVERIFY(test::logText(*form).contains("Error while reading cards"));

        QSignalSpy written(&transfer(*form), &gui::CardTransferControl::writeApplied);
        sim.device.faults().loseCardBlockAnswer = 1;
        form->cardsPage->ui.btSaveCards->click();
        QVERIFY(written.wait(8000));
        QCOMPARE(model(*form).list(), mine);
        QVERIFY(test::logText(*form).contains("Error while writing cards"));
        QVERIFY(!test::logText(*form).contains("Cards written"));
        // The device's header still describes its old list.
        const auto header = cards::decodeCardListHeader(sim.device.withMemory(
            [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
        QCOMPARE(header->count, std::uint16_t(45));
    }

    void newCardsAreCopiedOnceAndDeleted() {
        SimulatedDevice sim(52);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        model(*form).replaceList({{.number = 111, .format = 0}, {.number = 6011168, .format = 1}});
        QListWidget* list = form->cardsPage->ui.lbReadingCard;
        sim::presentCard(sim.device, 0x77, 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 3000);
        sim::presentCard(sim.device, 6011168, 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 3000);
        sim::removeCard(sim.device);
        list->selectAll();
        form->cardsPage->ui.Button1->click();
        QCOMPARE(model(*form).size(), 3u);
        QCOMPARE(model(*form).list()[2].number, 0x77u);
        QCOMPARE(model(*form).list()[2].format, 1);
        QVERIFY(test::logText(*form).contains("Card 5bb920 is already in the list"));
        // The cursor is on the card that was already there.
        QCOMPARE(form->cardsPage->ui.Family->currentIndex().row(), 1);
        QCOMPARE(form->cardsPage->ui.Family->currentIndex().column(), int(cards::kColNumber));
        QCOMPARE(list->selectedItems().size(), 0);
        QCOMPARE(list->count(), 2);  // the copied cards stay new

        form->cardsPage->ui.DelButton2->click();
        QVERIFY(test::logText(*form).contains("No new cards selected"));
        list->item(0)->setSelected(true);
        form->cardsPage->ui.DelButton2->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 3000);
        QCOMPARE(list->item(0)->text(), QString("5bb920"));
        QVERIFY(test::logText(*form).contains("Cards removed"));
    }
};

QTEST_MAIN(CardsDeviceTest)
#include "CardsDeviceTest.moc"
