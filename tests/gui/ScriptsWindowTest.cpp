// The decoder window (decode, paste, double click, opened from the menu with the family
// chosen) and the File menu's "Save Modbus commands" with a simulated device behind the
// window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "SimulatedDevice.h"
#include "core/cards/CardTransfer.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/scripts/ScriptExportMenu.h"
#include "gui/scripts/TForm2.h"
#include "gui/services/ProtectionPage.h"
#include "sim/CardMemory.h"

using namespace zr;
using test::SimulatedDevice;

// QSignalSpy keeps the arguments of a signal as QVariant, which needs the type known to the
// meta-type system; the macro must stand at global scope, outside every namespace.
Q_DECLARE_METATYPE(zr::cards::ReadCardsResult)

namespace {

// English is asked for because the tests below compare log lines as English text.
std::unique_ptr<gui::TForm1> openWindow(const test::GuiHome& home) {
    return test::openDeviceWindow(home, app::Language::English);
}

// A missing file gives an empty string, so a later startsWith or contains fails instead of
// crashing. The bytes are converted from CP1251 but line ends are left alone, which lets a test
// look for the \r\n of a command.
QString scriptText(const test::GuiHome& home, const char* name) {
    std::string bytes;
    if (!platform::readWholeFile(home.path() / name, bytes)) return {};
    return QString::fromStdString(platform::cp1251ToUtf8(bytes));
}

// The log line of a written script names it by its whole path.
QString savedLine(const test::GuiHome& home, const char* name) {
    const auto path = std::filesystem::absolute(home.path() / name);
    return QString("File %1 saved").arg(QString::fromStdString(path.string()));
}

// Numbers run upwards from 5000 without duplicates: manyCards(3) gives 5000, 5001 and 5002, all of
// format 1.
cards::CardList manyCards(std::size_t count) {
    cards::CardList list;
    for (std::size_t i = 0; i < count; ++i) list.push_back({.number = 5000 + i, .format = 1});
    return list;
}

}  // namespace

// Tests of two windows that share a temporary home folder made anew for each test. The decoder
// tests work on a TForm2 directly or through the main window's menu. The export tests start a
// SimulatedDevice first, open the window, wait for the connection and then trigger the menu item;
// they judge the result by the log and by the file found in the home folder.
class ScriptsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

  private slots:
    // The first test builds the decoder without a main window, so the language is set here
    // directly. The home folder must exist before a test opens its window.
    void init() {
        app::setLanguage(app::Language::English);
        home_ = std::make_unique<test::GuiHome>();
    }
    void cleanup() {
        home_.reset();
        // The environment belongs to the whole process, so a value left here would reach the next
        // test.
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void decodesByButtonAndDoubleClickAndPastes() {
        gui::TForm2 decoder;
        const gui::TForm2Ui& ui = decoder.ui;
        QCOMPARE(decoder.windowTitle(), QString("Modbus command decoder"));
        QCOMPARE(ui.cbTypeDevice->currentIndex(), 0);
        decoder.show();

        QApplication::clipboard()->setText("MODBUSOUT=f0,33,2,400,0b01;");
        // The clipboard is filled before this click because the button copies from it into the
        // command field.
        ui.Button2->click();
        QCOMPARE(ui.edModbusString->text(), QString("MODBUSOUT=f0,33,2,400,0b01;"));
        QVERIFY(ui.tmemoOut->toPlainText().isEmpty());  // pasting does not decode
        ui.Button1->click();
        QCOMPARE(ui.tmemoOut->toPlainText(), QString("Write command at address f0\n"
                                                     "RS485 interface:\n"
                                                     " - Address (hex) =  1\n"
                                                     " - Baud rate, bit/s = 57600\n"
                                                     " - Format = 8-N-2 (no parity, 2 stops)\n"));

        ui.cbTypeDevice->setCurrentIndex(1);
        ui.edModbusString->setText("MODBUSIN=F0,0050,2,0001;");
        // The double click decodes as Button1 does. The comparison takes the whole text, so the
        // five lines of the earlier result must be gone and not merely followed by the new ones.
        QTest::mouseDClick(ui.edModbusString, Qt::LeftButton);
        QCOMPARE(ui.tmemoOut->toPlainText(),
                 QString("Read command at address F0\n"
                         "Protection level = 1 (settings write protection)\n"));
        // A refusal replaces the whole result with its message.
        ui.edModbusString->setText("modbusout=f0,33,2,400,0b01;");
        // Apart from the lower-case keyword this is the command decoded at the start, though
        // family index 1 is still selected here.
        ui.Button1->click();
        QCOMPARE(ui.tmemoOut->toPlainText(), QString("This is not a Modbus command"));
    }

    void theMenuItemOpensItWithTheFamilyOfTheWindow() {
        app::StartOptions options;
        // The start option is what the visibility check of the menu item below relies on.
        options.decoderMenu = true;
        auto form = test::makeForm(options);
        gui::TForm2 decoder;
        form->setDecoderWindow(&decoder);
        form->show();
        QVERIFY(form->menu.Dec->isVisible());
        // The family is chosen in the main window, not in the decoder: rbVRFC must arrive there as
        // index 1 and rbVEDA as index 0.
        form->bar.rbVRFC->click();
        form->menu.Dec->trigger();
        QVERIFY(decoder.isVisible());
        QCOMPARE(decoder.ui.cbTypeDevice->currentIndex(), 1);
        // The window is closed and opened again with the other family, to show that the index is
        // set at each opening and does not stay at the 1 of the first.
        decoder.close();
        QVERIFY(!decoder.isVisible());
        form->bar.rbVEDA->click();
        form->menu.Dec->trigger();
        QVERIFY(decoder.isVisible());
        QCOMPARE(decoder.ui.cbTypeDevice->currentIndex(), 0);
    }

    void savesTheControllersScriptInTheProgramFolder() {
        SimulatedDevice sim(53);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        // The page is filled from the device at connection, so the edits below wait until that is
        // over; a later fill would overwrite them.
        QVERIFY(test::settle(*form));
        const gui::SettingsPageUi& page = form->settingsPage->ui;
        // The export corrects this address to F9, both in the field and in the commands: the lines
        // expected below all begin with f9.
        page.edModBusAddrCR->setText("FF");
        page.teUserString->setText("ABC");
        page.edPeriod_Off->setText("30");
        form->cardsController->model().replaceList(manyCards(3));
        form->menu.MODBUS1->trigger();

        QCOMPARE(test::logLines(*form, savedLine(*home_, "ModbusCommandsDOZE.txt")).size(), 1);
        QCOMPARE(page.edModBusAddrCR->text(), QString("F9"));
        const QString text = scriptText(*home_, "ModbusCommandsDOZE.txt");
        QVERIFY(text.startsWith("//---"));
        // The identifier goes out as its character codes, A B C being 41 42 43, and is filled up
        // with zeros to 64 bytes.
        QVERIFY(text.contains("MODBUSOUT=f9,7FBC,64,1000,414243000000"));
        // The edited period of 30 is 001e in hexadecimal, one register of two bytes.
        QVERIFY(text.contains("MODBUSOUT=f9,35,2,400,001e;\r\n"));
        // Three cards at 12 bytes each make the 36 bytes of this command.
        QVERIFY(text.contains("MODBUSOUT=f9,84,36,1000,"));
        QVERIFY(text.contains("MODBUSOUT=f9,XXXX,36,5000,"));
        // The device was not written: the export talks to none.
        QVERIFY(std::get<config::FuelConfig>(sim.block()).periodOff != 30);
    }

    // Without a device the family is unknown, so both possible file names are checked, and the log
    // must not mention the export either.
    void nothingWithoutAnIdentifiedDevice() {
        auto form = test::makeForm();
        form->show();
        form->menu.MODBUS1->trigger();
        QVERIFY(!std::filesystem::exists(home_->path() / "ModbusCommandsDOZE.txt"));
        QVERIFY(!std::filesystem::exists(home_->path() / "ModbusCommandsVAZA.txt"));
        QVERIFY(!test::logText(*form).contains("ModbusCommands"));
    }

    void refusedWhileTheCardListIsRead() {
        SimulatedDevice sim(52);
        const auto images = [] {
            auto list = manyCards(400);
            return cards::prepareCardImages(list, false);
        }();
        std::vector<std::uint8_t> records;
        // Only the first 12 bytes of each image form a record, so 400 cards fill 4800 bytes.
        for (const auto& image : images)
            records.insert(records.end(), image.begin(), image.begin() + 12);
        sim.device.cardMemory()->setRecords(false, 0, records, 12);
        sim.device.withMemory([&](sim::RegisterMemory& m) {
            // The header has to match the records stored above: the count is 400 and the checksum
            // runs over the same 12 bytes of each image.
            m.setBytes(cards::kCurrentList.header,
                       cards::encodeCardListHeader({0, 400, cards::cardListChecksum(images, 12)}));
        });
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        // The spy is made before the read starts, so that the signal cannot be missed.
        QSignalSpy applied(&form->cardsController->transfer(),
                           &gui::CardTransferControl::readApplied);
        // Each answer is held back by 20 ms, which keeps the read of 400 cards under way while the
        // export is triggered right after the click.
        sim.device.faults().delayMs = 20;
        form->cardsPage->ui.bReadCards->click();
        form->menu.MODBUS1->trigger();
        QVERIFY(test::logText(*form).contains(
            "The device is busy: Modbus commands not saved, try again later"));
        QVERIFY(!std::filesystem::exists(home_->path() / "ModbusCommandsVAZA.txt"));

        // Once the list has been applied the same menu item must work, so the refusal lasts no
        // longer than the read.
        QVERIFY(applied.wait(15000));
        sim.device.faults().delayMs = 0;
        form->menu.MODBUS1->trigger();
        QCOMPARE(test::logLines(*form, savedLine(*home_, "ModbusCommandsVAZA.txt")).size(), 1);
        // A full command carries 240 bytes, that is 20 cards of 12 bytes; the list of 400 needs 20
        // such commands.
        QVERIFY(scriptText(*home_, "ModbusCommandsVAZA.txt").contains("MODBUSOUT=f0,84,240,1000,"));
    }

    void aFileThatCannotBeWrittenIsTold() {
        SimulatedDevice sim(52);
        auto form = openWindow(*home_);
        test::ConnectionWatch connected(*form);
        QVERIFY(connected.wait());
        QVERIFY(test::settle(*form));
        // A folder where the file should be.
        std::filesystem::create_directory(home_->path() / "ModbusCommandsVAZA.txt");
        QStringList boxes;
        // The hook takes the place of the message box, which would otherwise wait for a user and
        // stop the test. It collects the texts for the checks below.
        form->scriptExport->showWarning = [&](const QString&, const QString& text) {
            boxes << text;
        };
        form->menu.MODBUS1->trigger();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("Cannot write file"), qPrintable(boxes[0]));
        // A failed write must not leave the log line that reports success.
        QVERIFY(!test::logText(*form).contains("saved"));
    }
};

QTEST_MAIN(ScriptsWindowTest)
#include "ScriptsWindowTest.moc"
