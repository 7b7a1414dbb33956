// The card list page with a simulated device: reading and writing the list through the
// device thread (the window stays live, the list comes in one piece), failures that
// leave the list as it was, reading at start-up, and copying and deleting new cards.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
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
#include "gui/widgets/Panel.h"
#include "sim/CardMemory.h"
#include "sim/DeviceStatus.h"

using namespace zr;
using test::SimulatedDevice;

// Moves card lists between the main window and a simulated device and checks the model, the log
// and the device's memory after each transfer. A test makes the device first, then the window,
// waits for the connection, and presses the page's buttons as a user would. The transfers run
// beside the window's event loop, so a signal spy is set up before the click and waited on
// afterwards. readApplied and writeApplied arrive for failed transfers too, so the outcome has to
// be read from the list and the log. Faults set on the device make it silent, slow or lose an
// answer. The metatype declarations let a QVariant, and so a spy, hold the transfer results.
Q_DECLARE_METATYPE(zr::cards::ReadCardsResult)
Q_DECLARE_METATYPE(zr::cards::SaveCardsResult)

namespace {

// Numbers fall as the index rises, so the list is in exactly the wrong order for a sort by number:
// with 45 cards the first has 1000 + 45 * 3 = 1135 and the last 1003. No two cards share a number,
// which leaves one possible sorted order.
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
    // Only the first 12 bytes of each image are stored, so 45 cards take 540 bytes. The same 12
    // must go to setRecords and to the checksum, or the header would not match the records and a
    // read would count as incomplete.
    for (const auto& image : images) bytes.insert(bytes.end(), image.begin(), image.begin() + 12);
    sim.device.cardMemory()->setRecords(false, 0, bytes, 12);
    const auto header = cards::encodeCardListHeader(
        {time, static_cast<std::uint16_t>(list.size()), cards::cardListChecksum(images, 12)});
    sim.device.withMemory(
        [&](sim::RegisterMemory& m) { m.setBytes(cards::kCurrentList.header, header); });
}

// The user adds a card at the end of the table as the keyboard does: Enter on the last
// row, then the number typed into the row it starts.
void typeCard(gui::TForm1& form, const QString& number) {
    gui::CardTableView* view = form.cardsPage->ui.Family;
    gui::CardListModel& model = *form.cardsPage->cardList;
    view->setFocus();
    view->setCurrentIndex(model.index(model.rowCount() - 1, cards::kColNumber));
    // In an empty table the blank row itself takes the new card and the row count stays 1; with
    // three cards Enter adds row 3. The last row is therefore worked out again after the key.
    QTest::keyClick(view, Qt::Key_Return);
    const QModelIndex cell = model.index(model.rowCount() - 1, cards::kColNumber);
    view->setCurrentIndex(cell);
    // The cell's editor opens while events are handled; before that indexWidget may have nothing
    // to give.
    QApplication::processEvents();
    auto* field = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    // A failed check returns from this helper only: the field is not used when null, while the
    // calling test goes on, already marked as failed.
    QVERIFY(field);
    // The new row already shows a number, so it is selected for the typed one to replace it. New
    // rows are hexadecimal: "12" is stored as 18.
    field->selectAll();
    QTest::keyClicks(field, number);
}

void pullCable(SimulatedDevice& sim, gui::TForm1& form) {
    sim.device.faults().silent = true;
    // The window learns of the loss only from requests that go unanswered, so this keeps handling
    // events until the panel shows dashes, for ten seconds at most.
    QTRY_COMPARE_WITH_TIMEOUT(form.bar.Panel2->text(), QString("-----"), 10000);
}

// The settings must be on disk before the form is built. The fifth MainForm value is the box for
// reading at start-up, so readOnStart gives 0,0,955,670,1,1. English is set because the tests
// compare log texts word for word.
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

// Each test gets a fresh settings home. The device is declared before the window in each test, so
// the window is destroyed first, while the device it talks to still exists; the home outlives both
// because cleanup runs after the test's locals are gone.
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
    // Runs after failed tests as well, so a port list left in the environment cannot reach the
    // next test.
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
        // wait() returns true only for a signal that arrives during the wait, and it runs the
        // event loop that brings the result to the window.
        QVERIFY(applied.wait(8000));
        QCOMPARE(model(*form).size(), 45u);
        QCOMPARE(resets.count(), 1);  // one hand-over, not a row at a time
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress[0][0].toInt(), 45);
        QVERIFY(form->port.ProgressBar1->isHidden());
        auto sorted = makeCards(45);
        cards::sortByNumber(sorted);
        // The records were stored without names, so the cards come back with empty ones and the
        // expected list must lose its own.
        for (auto& r : sorted) r.name.clear();
        QCOMPARE(model(*form).list(), sorted);
        QVERIFY(test::logText(*form).contains("Total cards read - 45"));
        // 1700000000 seconds from the start of 1970 is 22:13:20 on 14.11.2023 in UTC, so the
        // expected text has no shift to local time.
        QCOMPARE(form->cardsPage->ui.lbTimeCreateListCards->text(),
                 QString("Card write time to device:  14.11.2023  22:13:20 "));
    }

    void readOnStartWhenTheBoxIsTicked() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(3), cards::kNoWriteTime);
        auto form = openWindow(*home_, true);
        // Nothing is clicked here: the read follows the connection by itself, so the list is
        // polled until it has its three cards.
        QTRY_COMPARE_WITH_TIMEOUT(model(*form).size(), 3u, 8000);
        // kNoWriteTime in the header leaves the label empty instead of showing a date.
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
        // The form is the context object, so the lambda runs in the window's thread and can look
        // at the progress bar directly.
        connect(
            form->device(), &gui::DeviceController::progressStep, form.get(), [&](int position) {
                const auto header = cards::decodeCardListHeader(sim.device.withMemory(
                    [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
                // This device starts without a list, so its header keeps the erased count until
                // the write puts the new one in. A step counts only if it comes before that and
                // the visible bar already shows the same position.
                if (header->count == cards::kErasedCount && form->port.ProgressBar1->isVisible() &&
                    form->port.ProgressBar1->value() == position)
                    ++liveSteps;
            });
        form->cardsPage->ui.btSaveCards->click();
        // Sorted at once, before the device thread sends it.
        QCOMPARE(model(*form).list().front().number, 1003u);
        QVERIFY(applied.wait(30000));
        // How many steps arrive in time depends on the threads, so one is enough.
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
        // The device must hold the same 12000 bytes that the window's list gives when prepared
        // again: order, content and record size are checked together.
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
        // Writing sorts the window's list. Sorting it beforehand means that any difference found
        // after the failed write is a real change and not the sort.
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
        // Blocks count from 0, so the first block is answered and the write breaks off after part
        // of the list has gone out.
        sim.device.faults().loseCardBlockAnswer = 1;
        form->cardsPage->ui.btSaveCards->click();
        QVERIFY(written.wait(8000));
        QCOMPARE(model(*form).list(), mine);
        QVERIFY(test::logText(*form).contains("Error while writing cards"));
        QVERIFY(!test::logText(*form).contains("Cards written"));
        // The device's header still describes its old list.
        const auto header = cards::decodeCardListHeader(sim.device.withMemory(
            [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
        // 45 is the stored list and 30 the one being sent: the header changes only once the blocks
        // have been taken.
        QCOMPARE(header->count, std::uint16_t(45));
    }

    // The list typed in the window is the user's work: a device pulled out, a read with
    // no device and the read at the device's return all leave it as it is.
    void aTypedListStaysThroughALossAndTheReadAtConnection() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(3), 0);
        auto form = openWindow(*home_, true);
        QTRY_COMPARE_WITH_TIMEOUT(model(*form).size(), 3u, 8000);
        QVERIFY(test::settle(*form));
        typeCard(*form, "5bb920");
        typeCard(*form, "abc");
        const cards::CardList typed = model(*form).list();
        QCOMPARE(typed.size(), 5u);
        // Three cards read and two typed make five, so the last one typed is at index 4.
        QCOMPARE(typed[4].number, 0xABCu);

        pullCable(sim, *form);
        QCOMPARE(model(*form).list(), typed);
        form->cardsPage->ui.bReadCards->click();
        // Comparing with a list of one colour checks two things: the line was logged exactly once,
        // and in red.
        QCOMPARE(test::logLines(*form, "Reader is not connected"), QList<QColor>{QColor(Qt::red)});
        QCOMPARE(model(*form).list(), typed);

        // The watch is made while the device is still silent, so that the reconnection cannot slip
        // past it.
        test::ConnectionWatch back(*form);
        sim.device.faults().silent = false;
        QVERIFY(back.wait(10000));
        const QString skipped(
            "The card list has unsaved changes: reading the cards on connection was skipped");
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, skipped), QList<QColor>{QColor(Qt::red)},
                                  3000);
        // Settling first gives a read that was wrongly started the time to show itself in the list
        // or the log.
        QVERIFY(test::settle(*form));
        QCOMPARE(model(*form).list(), typed);
        QCOMPARE(test::logText(*form).count("Reading cards without names..."), 1);  // at the start
    }

    // A read that would replace unsaved edits asks first; a list with nothing unsaved is
    // replaced without a question.
    void aReadAsksBeforeReplacingUnsavedEdits() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(45), 0);
        auto form = openWindow(*home_);
        QVERIFY(test::ConnectionWatch(*form).wait());
        QStringList questions;
        bool replace = false;
        // Stands in for the question box, which would otherwise wait for a user. The answer is
        // captured by reference, so changing replace later changes what the next question gets.
        transfer(*form).askYesNo = [&](const QString& caption, const QString& question) {
            questions << caption + ": " + question;
            return replace;
        };
        QVERIFY(!model(*form).hasUnsavedEdits());
        typeCard(*form, "77");
        QVERIFY(model(*form).hasUnsavedEdits());

        QSignalSpy applied(&transfer(*form), &gui::CardTransferControl::readApplied);
        form->cardsPage->ui.bReadCards->click();
        QCOMPARE(questions,
                 QStringList{"Read cards: The card list has unsaved changes. Replace it with the "
                             "list from the device?"});
        // A count of 0 proves something only after the window has settled, since a started read
        // reports later.
        QVERIFY(test::settle(*form));
        QCOMPARE(applied.count(), 0);
        QCOMPARE(model(*form).size(), 1u);
        QVERIFY(!test::logText(*form).contains("Reading cards"));

        replace = true;
        form->cardsPage->ui.bReadCards->click();
        QVERIFY(applied.wait(8000));
        QCOMPARE(model(*form).size(), 45u);
        QVERIFY(!model(*form).hasUnsavedEdits());
        form->cardsPage->ui.bReadCards->click();
        QVERIFY(applied.wait(8000));
        // Three clicks but two questions: the second read replaced the edited list, so the third
        // had no unsaved edits to ask about.
        QCOMPARE(questions.size(), 2);

        // Edited while the read runs: the user's edit is not thrown away either.
        sim.device.faults().delayMs = 40;
        // The slow answers keep the read running while the card is typed. At the click nothing is
        // unsaved, so no question is asked and the edit has to be noticed when the result arrives.
        form->cardsPage->ui.bReadCards->click();
        typeCard(*form, "5bb920");
        QVERIFY(applied.wait(8000));
        // The 45 cards from the earlier read plus the typed one. readApplied still arrives
        // although the result was not put into the list.
        QCOMPARE(model(*form).size(), 46u);
        QCOMPARE(model(*form).list().back().number, 6011168u);
        QCOMPARE(test::logLines(*form,
                                "The card list was edited during the read and was kept; "
                                "read the cards again to replace it"),
                 QList<QColor>{QColor(Qt::red)});
    }

    // Only a list read whole replaces the window's: a header whose checksum the cards do
    // not match leaves it, and says so.
    void aListReadInPartKeepsTheWindowsList() {
        SimulatedDevice sim(52);
        storeInDevice(sim, makeCards(45), 0);
        sim.device.withMemory([](sim::RegisterMemory& m) {
            // The count of 45 stays right and the records can be read; only the checksum, which
            // storeInDevice had set correctly, no longer agrees with them.
            m.setBytes(cards::kCurrentList.header, cards::encodeCardListHeader({0, 45, 0x1234}));
        });
        auto form = openWindow(*home_);
        QVERIFY(test::ConnectionWatch(*form).wait());
        const cards::CardList mine = makeCards(3);
        model(*form).replaceList(mine);
        QSignalSpy applied(&transfer(*form), &gui::CardTransferControl::readApplied);
        form->cardsPage->ui.bReadCards->click();
        QVERIFY(applied.wait(8000));
        QCOMPARE(model(*form).list(), mine);
        QCOMPARE(test::logLines(*form,
                                "The card list in the window was kept: the device's list "
                                "was not read completely"),
                 QList<QColor>{QColor(Qt::red)});
        // A list that was not read completely does not count as known, so the number of cards on
        // the device stays 0 and not 45.
        QCOMPARE(form->cardsController->device().deviceCardCount, 0u);
    }

    // A write that failed leaves the list and its unsaved edits; one the device took saves
    // them, unless the list was edited while it went out.
    void aWriteSavesTheListOnlyWhenTheDeviceTookIt() {
        SimulatedDevice sim(52);
        auto form = openWindow(*home_);
        QVERIFY(test::ConnectionWatch(*form).wait());
        typeCard(*form, "5bb920");
        typeCard(*form, "12");
        QSignalSpy written(&transfer(*form), &gui::CardTransferControl::writeApplied);
        // Two cards go out in the first block, number 0, so losing its answer fails the write. The
        // fault takes one answer only: the next write succeeds without a reset.
        sim.device.faults().loseCardBlockAnswer = 0;
        form->cardsPage->ui.btSaveCards->click();
        QVERIFY(written.wait(8000));
        QVERIFY(test::logText(*form).contains("Error while writing cards"));
        // The cards were typed as 6011168 and then 18. The sort done at the click stays even
        // though the write fails, so 18 is now first.
        const cards::CardList sorted{{.number = 0x12}, {.number = 6011168}};
        QCOMPARE(model(*form).list(), sorted);
        QVERIFY(model(*form).hasUnsavedEdits());

        form->cardsPage->ui.btSaveCards->click();
        QVERIFY(written.wait(8000));
        QVERIFY(test::logText(*form).contains("Cards written - 2"));
        QVERIFY(!model(*form).hasUnsavedEdits());

        sim.device.faults().delayMs = 60;
        form->cardsPage->ui.btSaveCards->click();
        // The list being sent was fixed at the click, so the log reports 2 cards again and the
        // third stays an unsaved edit after a successful write.
        typeCard(*form, "99");  // while the blocks still go out
        QVERIFY(written.wait(8000));
        QCOMPARE(test::logText(*form).count("Cards written - 2"), 2);
        QVERIFY(model(*form).hasUnsavedEdits());
    }

    void newCardsAreCopiedOnceAndDeleted() {
        SimulatedDevice sim(52);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        model(*form).replaceList({{.number = 111, .format = 0}, {.number = 6011168, .format = 1}});
        QListWidget* list = form->cardsPage->ui.lbReadingCard;
        sim::presentCard(sim.device, 0x77, 1);
        // The first card must be in the list before the next is presented, so that both are seen
        // and their order is known.
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 3000);
        sim::presentCard(sim.device, 6011168, 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 3000);
        sim::removeCard(sim.device);
        list->selectAll();
        form->cardsPage->ui.Button1->click();
        // Two cards are selected but only 0x77 is added: 6011168 is already in the table at row 1,
        // so the total is 3 and not 4.
        QCOMPARE(model(*form).size(), 3u);
        QCOMPARE(model(*form).list()[2].number, 0x77u);
        QCOMPARE(model(*form).list()[2].format, 1);
        QVERIFY(test::logText(*form).contains("Card 5bb920 is already in the list"));
        // The cursor is on the card that was already there.
        QCOMPARE(form->cardsPage->ui.Family->currentIndex().row(), 1);
        QCOMPARE(form->cardsPage->ui.Family->currentIndex().column(), int(cards::kColNumber));
        // Copying clears the selection, which is why the delete pressed next finds nothing
        // selected.
        QCOMPARE(list->selectedItems().size(), 0);
        QCOMPARE(list->count(), 2);  // the copied cards stay new

        form->cardsPage->ui.DelButton2->click();
        QVERIFY(test::logText(*form).contains("No new cards selected"));
        list->item(0)->setSelected(true);
        form->cardsPage->ui.DelButton2->click();
        // The card leaves the list some time after the click, so the count is polled. Item 0 was
        // 0x77, which leaves 5bb920.
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 3000);
        QCOMPARE(list->item(0)->text(), QString("5bb920"));
        QVERIFY(test::logText(*form).contains("Cards removed"));
    }
};

QTEST_MAIN(CardsDeviceTest)
#include "CardsDeviceTest.moc"
