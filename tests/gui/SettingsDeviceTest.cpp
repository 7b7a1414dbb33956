// The settings and Protection pages with a simulated device behind the window: the page
// filled at connection, edited, saved and read back for each family; saves to a
// protected device; the address change; the clock; the identifier string; the
// Protection page's commands.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/config/DeviceClock.h"
#include "core/link/ModbusFrame.h"
#include "core/protection/PasswordFiles.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/OutputEditors.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/ProtectionPage.h"
#include "gui/widgets/Panel.h"
#include "sim/DeviceStatus.h"
#include "sim/ResponseKey.h"

using namespace zr;
using test::choose;
using test::chooseMode;
using test::leave;
using test::shown;
using test::SimulatedDevice;

namespace {

constexpr std::uint32_t kSerial = 123456;  // every simulated device's

// The folder is asked from the window itself, so the tests look where the program keeps its
// password records. The file is chosen by the device's serial number.
std::filesystem::path recordFile(gui::TForm1& form) {
    return protection::recordFilePath(form.passwordFolder().toStdString(), kSerial);
}

// A file that does not exist reads as an empty string, so a comparison with a password fails
// plainly. Binary mode keeps the comparison exact to the byte: a line end added after the password
// would show.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The device clock as the device answers a read of it.
std::uint32_t deviceClock(SimulatedDevice& sim) {
    // The frame goes straight to the simulated device, past the port and the window, so the check
    // does not depend on the code under test.
    const auto answer = sim.device.handleFrame(
        link::buildReadRequest(sim.device.address(), config::kRegDeviceClock, 2));
    // A Modbus read answer starts with the address, the function and the byte count; the data
    // begin at byte 3. Two registers give the four bytes taken here.
    return config::decodeDeviceTime(std::span(*answer).subspan(3, 4));
}

std::uint16_t protectionLevel(SimulatedDevice& sim) {
    const auto answer = sim.device.handleFrame(
        link::buildReadRequest(sim.device.address(), protection::kRegProtectionLevel, 1));
    // Registers travel with the high byte first: data bytes 00 02 give 0 << 8 | 2 = 2.
    return static_cast<std::uint16_t>((*answer)[3] << 8 | (*answer)[4]);
}

std::uint32_t hostSeconds() {
    return config::unixSeconds(std::chrono::system_clock::now());
}

}  // namespace

// Each test prepares the memory of a SimulatedDevice, opens a window that connects to it, edits
// the page through its controls and presses a button. The outcome is then read from the simulated
// device's own memory, not from the page. Work with the device goes on after the click returns, so
// a test waits for a log line, and often for settle as well, before it looks at the device.
class SettingsDeviceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    // Texts of the message boxes the window wanted to show in the current test, in order.
    std::vector<QString> boxes_;

    // Returns null when no connection comes about, so callers check the form first. The unnamed
    // parameter makes a caller have the device before the window is opened. The name hides
    // QObject::connect inside this class; that one would have to be called with its qualifier.
    std::unique_ptr<gui::TForm1> connect(SimulatedDevice&) {
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        // Warnings are collected instead of shown, since a modal box would wait for a user.
        form->settingsController->outputs().showWarning =
            [this](const QString&, const QString& text) { boxes_.push_back(text); };
        test::ConnectionWatch connected(*form);
        if (!connected.wait()) return nullptr;
        return form;
    }

    // Forgets what the page shows and reads the device again.
    static bool readAgain(gui::TForm1& form) {
        // The watch is made before the call that starts the connection over, so that it sees the
        // new connection from its beginning.
        test::ConnectionWatch connected(form);
        form.deviceTreeChanged();
        return connected.wait();
    }

    static bool logged(gui::TForm1& form, const char* text) {
        // The whole log is searched, from the opening of the window on. A text that was already
        // logged earlier in the same test is found at once, so a message can be waited for only
        // the first time it is due. The wait ends after five seconds.
        return QTest::qWaitFor([&] { return test::logText(form).contains(text); }, 5000);
    }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        // One object of the class runs all the tests, so the texts of the previous one have to go.
        boxes_.clear();
    }
    void cleanup() { home_.reset(); }

    void cardReaderReadEditSaveReadBack() {
        SimulatedDevice sim(63);
        config::ReaderConfig stored;
        // The arrays are indexed by output. The first output gets mode 14 with the values 5 and
        // 30, the second gets mode 3 with 250 and 0; the page checks below follow that order.
        stored.mode = {14, 3};
        stored.value1 = {5, 250};
        stored.value2 = {30, 0};
        stored.cards.cardFormat = 1;
        stored.cards.legacy = true;
        // The block holds the address at which the device really answers. Saving it unchanged must
        // therefore not be taken for a change of address, which the log check further down
        // confirms.
        stored.port = {sim.device.address(), 4, 0};
        sim.setBlock(stored);
        auto form = connect(sim);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;

        QCOMPARE(s.cbModeOK1->currentData().toInt(), 14);
        QCOMPARE(s.lbValue_1_OK1->text(), QString("Signal enable delay, sec."));
        QCOMPARE(s.teValue_1_OK1->text(), QString("5"));
        QCOMPARE(s.teValue_2_OK1->text(), QString("30"));
        QCOMPARE(s.cbModeOK2->currentData().toInt(), 3);
        QCOMPARE(s.teValue_1_OK2->text(), QString("250"));
        // Mode 3 uses one value only, so the second field of this output stays hidden although the
        // block has a number for it.
        QVERIFY(shown(s.teValue_1_OK2) && !shown(s.teValue_2_OK2));
        QCOMPARE(s.cbCardFormat->currentIndex(), 1);
        QVERIFY(shown(s.cbLegacy) && s.cbLegacy->isChecked());
        QCOMPARE(s.edModBusAddrCR->text(), QString("F0"));
        QCOMPARE(s.cbModBusSpeed->currentText(), QString("115200"));

        // A second ignition mode falls back to the mode the device holds, not to 0.
        chooseMode(s.cbModeOK2, 7);
        QCOMPARE(boxes_, std::vector<QString>{"Ignition input is already in use"});
        QCOMPARE(s.cbModeOK2->currentData().toInt(), 3);

        // A card captured in the old number format.
        sim::presentCard(sim.device, 6011168, 1);
        // The card stays on the reader until the window has listed it; removed earlier, it could
        // be gone before the window asks the device.
        QTRY_COMPARE_WITH_TIMEOUT(form->cardsPage->ui.lbReadingCard->count(), 1, 3000);
        sim::removeCard(sim.device);

        // Mode 17 puts Wiegand on the outputs, and that takes both of them. The second output is
        // not touched by hand here, yet its stored mode must become 0.
        chooseMode(s.cbModeOK1, 17);
        s.teValue_2_OK1->setText("600");
        s.cbHID->setChecked(true);
        choose(s.cbCardFormat, 2);
        s.btSaveConfig->click();
        QVERIFY(logged(*form, "Configuration written"));
        // The log line alone does not say that the work has ended, so the test also waits for the
        // window to settle before it reads the device.
        QVERIFY(test::settle(*form));

        // The block comes from the simulated device, so these checks cover what was sent and not
        // what the page shows.
        const auto block = std::get<config::ReaderConfig>(sim.block());
        QCOMPARE(block.mode[0], std::uint8_t{17});
        QCOMPARE(block.mode[1], std::uint8_t{0});
        // This value was not edited: it came from the device, stayed in the field when the mode
        // changed and went back as it was.
        QCOMPARE(block.value1[0], std::uint16_t{5});
        QCOMPARE(block.value2[0], std::uint16_t{600});
        QVERIFY(block.cards.hid);
        QCOMPARE(block.cards.cardFormat, std::uint8_t{2});
        QCOMPARE(block.port.address, std::uint8_t{0xF0});
        // The captured numbers were shown in the old format: the list is emptied.
        QTRY_COMPARE_WITH_TIMEOUT(form->cardsPage->ui.lbReadingCard->count(), 0, 3000);
        // Only a real difference may be reported. The address and the speed were saved with the
        // values the device already had.
        QVERIFY(!test::logText(*form).contains("Device address changed"));
        QVERIFY(!test::logText(*form).contains("Device speed changed"));

        // The page is given wrong values first. If the second read did nothing, the checks below
        // would find these and fail.
        chooseMode(s.cbModeOK1, 0);
        s.teValue_2_OK1->setText("1");
        QVERIFY(readAgain(*form));
        QCOMPARE(s.cbModeOK1->currentData().toInt(), 17);
        QCOMPARE(s.teValue_2_OK1->text(), QString("600"));
        // The second output must be locked also when mode 17 comes from the device and not from a
        // choice on the page.
        QVERIFY(!s.gbOK2->isEnabled());
        QVERIFY(s.cbHID->isChecked());
        QCOMPARE(s.cbCardFormat->currentIndex(), 2);
        QVERIFY(!shown(s.cbLegacy));
    }

    void fuelControllerReadEditSaveReadBack() {
        SimulatedDevice sim(53);
        config::FuelConfig stored;
        stored.fuelOrder = 5;
        stored.damping = 2;
        stored.valveMode = 3;  // no entry of its list
        stored.timeOffset = -3;
        // Times are in minutes, the start counted from midnight: 22 * 60 = 1320. With 240 minutes
        // added the shift ends at 1560, which is 120 past midnight, so the page must show 02:00.
        stored.shiftStart = 22 * 60;
        stored.shiftDuration = 4 * 60;
        stored.conversionFactor = 0.0f;
        stored.valveCutoff = 2.5f;
        stored.threshold = 3;
        stored.cards.cardFormat = 7;
        stored.port = {sim.device.address(), 4, 0};
        sim.setBlock(stored);
        // The identifier lies in registers of its own, apart from the configuration block, and so
        // is stored separately.
        sim.device.withMemory([](sim::RegisterMemory& m) {
            m.setBytes(config::kRegUserString, config::encodeUserString("Pump 7"));
        });
        auto form = connect(sim);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;

        QCOMPARE(s.cbDevMode->currentIndex(), 5);
        QVERIFY(shown(s.cbDamp) && shown(s.LabDamp));
        // The list shows 200 for the stored number 2, while the block keeps the number.
        QCOMPARE(s.cbDamp->currentText(), QString("200"));
        // Order 5 brings up the damping and switches these two fields off; order 1, chosen further
        // down, does the reverse.
        QVERIFY(!s.edPeriod_Enable->isEnabled() && !s.edEnPerDriver->isEnabled());
        // A stored value without an entry leaves the list with no selection. Index 0 would look
        // like a valid choice and would be written at the next save.
        QCOMPARE(s.cbKlapan_Mode->currentIndex(), -1);
        QVERIFY(s.cbKlapan_Mode->currentText().isEmpty());
        QCOMPARE(s.cbTimeZone->currentText(), QString("GMT- 3"));
        QCOMPARE(s.ShiftBegin->time(), QTime(22, 0));
        QCOMPARE(s.ShiftEnd->time(), QTime(2, 0));
        QCOMPARE(s.ShiftTime->time(), QTime(4, 0));
        // Zero is shown as a number with five decimals, not as an empty field.
        QCOMPARE(s.edCoeff_I_L->text(), QString("0.00000"));
        QCOMPARE(s.edLitrsKlapan->text(), QString("2.500"));
        QCOMPARE(s.edLevel_beg->text(), QString("3"));
        // The device holds format 7 here, and the page shows entry 2 for it.
        QCOMPARE(s.cbCardFormat->currentIndex(), 2);
        QVERIFY(s.cbOldVRFC->isEnabled());
        QCOMPARE(s.teUserString->text(), QString("Pump 7"));

        s.ShiftEnd->setTime(QTime(22, 0));  // a whole day
        s.edLevel_beg->setText("4");
        // Entry 14 is GMT+ 2, which the block must hold as the signed number 2.
        choose(s.cbTimeZone, 14);
        s.edCoeff_I_L->setText("250.5");
        choose(s.cbDevMode, 1);
        QVERIFY(!shown(s.cbDamp) && s.edPeriod_Enable->isEnabled());
        s.teUserString->setText("Pump 8");
        s.btSaveConfig->click();
        // One press of the button writes both the block and the identifier; both are checked
        // below.
        QVERIFY(logged(*form, "Configuration written"));
        QVERIFY(test::settle(*form));

        const auto block = std::get<config::FuelConfig>(sim.block());
        QCOMPARE(block.fuelOrder, std::uint8_t{1});
        QCOMPARE(block.valveMode, std::uint8_t{3});  // the list showed none: kept
        // The damping list was hidden when the page was saved, and its value must survive that.
        QCOMPARE(block.damping, std::uint8_t{2});
        QCOMPARE(block.shiftStart, std::uint16_t{22 * 60});
        // An end equal to the start is stored as duration 0, which here means a whole day and not
        // an empty shift.
        QCOMPARE(block.shiftDuration, std::uint16_t{0});
        QCOMPARE(block.threshold, std::uint16_t{4});
        QCOMPARE(block.timeOffset, std::int16_t{2});
        QCOMPARE(block.conversionFactor, 250.5f);
        QCOMPARE(block.valveCutoff, 2.5f);
        QCOMPARE(config::decodeUserString(sim.bytes(config::kRegUserString, 32)),
                 std::string("Pump 8"));

        // The order and the identifier are spoilt on the page, so that the values found afterwards
        // can come only from the device.
        choose(s.cbDevMode, 0);
        s.teUserString->clear();
        QVERIFY2(readAgain(*form), qPrintable(test::logText(*form)));
        QCOMPARE(s.cbDevMode->currentIndex(), 1);
        // Start 22:00 plus the stored duration 0 gives the end 22:00 again.
        QCOMPARE(s.ShiftEnd->time(), QTime(22, 0));
        QCOMPARE(s.ShiftTime->time(), QTime(0, 0));
        QCOMPARE(s.cbTimeZone->currentText(), QString("GMT+ 2"));
        QCOMPARE(s.edCoeff_I_L->text(), QString("250.50000"));
        QCOMPARE(s.teUserString->text(), QString("Pump 8"));
    }

    // The password can come from the field or from the record file. The last row has neither, and
    // there the save must be refused.
    void protectedSave_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("written");
        QTest::newRow("level 1, password typed") << 1 << "Pass1234"
                                                 << "" << true;
        QTest::newRow("level 2, password recorded") << 2 << ""
                                                    << "Pass1234" << true;
        QTest::newRow("level 1, no password") << 1 << ""
                                              << "" << false;
    }
    void protectedSave() {
        QFETCH(int, level);
        QFETCH(QString, field);
        QFETCH(QString, recorded);
        QFETCH(bool, written);
        // The protection is set while the device is being built, so the window meets a protected
        // device at its first read.
        SimulatedDevice sim(53, 0x01, [level](sim::DeviceSetup& setup) {
            setup.protectionLevel = static_cast<std::uint16_t>(level);
            setup.password = "Pass1234";
        });
        // The shared connect() is not used, because the record file has to be written between the
        // opening of the window, which names the folder, and the connection.
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        test::ConnectionWatch connected(*form);
        if (!recorded.isEmpty()) {
            std::filesystem::create_directories(recordFile(*form).parent_path());
            // The file holds the bare password without a line end, the same form that is expected
            // of the program's own file below.
            std::ofstream(recordFile(*form), std::ios::binary) << recorded.toStdString();
        }
        QVERIFY(connected.wait());
        const auto& p = form->protectionPage->ui;
        QCOMPARE(p.cbLevelDefence->currentIndex(), level);
        // A new password cannot be set on a device that is already protected.
        QVERIFY(!p.btSetParole->isEnabled());

        // Taken before anything is edited, to prove that a refused save changes nothing.
        const auto before = sim.block();
        p.teParole->setText(field);
        // The typed password is taken over when the field is left, so this must come before the
        // save. An empty field gives no password and leaves the recorded one to be used.
        leave(p.teParole);
        form->settingsPage->ui.edPeriod_Off->setText("77");
        form->settingsPage->ui.btSaveConfig->click();
        if (written) {
            QVERIFY(logged(*form, "Configuration written"));
            QCOMPARE(std::get<config::FuelConfig>(sim.block()).periodOff, std::uint16_t{77});
            // The password that opened the device is on record, for the owner's eyes only.
            QCOMPARE(contents(recordFile(*form)), std::string("Pass1234"));
            namespace fs = std::filesystem;
            // The permissions are checked only when the program made the file. In the recorded row
            // the test made it, with whatever rights the system gives a new file.
            if (recorded.isEmpty())
                QCOMPARE(fs::status(recordFile(*form)).permissions() & fs::perms::all,
                         fs::perms::owner_read | fs::perms::owner_write);
        } else {
            QVERIFY(logged(*form, "Enter the password on the Protection tab"));
            // The window is given time to finish, so that a write started in spite of the refusal
            // would show in the block.
            QVERIFY(test::settle(*form));
            QVERIFY(sim.block() == before);
            // The refusal must come before the write is begun, not as a failure in the middle of
            // it.
            QVERIFY(!test::logText(*form).contains("Write configuration"));
        }
    }

    // Goes once round: protect the device with a password, then unlock it without that password,
    // by a request key and the answer to it. The device's own level register is checked after both
    // steps.
    void protectionPageSetsAndRecoversByResponseKey() {
        SimulatedDevice sim(53);
        auto form = connect(sim);
        QVERIFY(form);
        const auto& p = form->protectionPage->ui;
        QCOMPARE(p.cbLevelDefence->currentIndex(), 0);
        QVERIFY(p.btSetParole->isEnabled());

        p.teParole->setText("Abcd2345");
        // The password counts from the moment its field is left, so this precedes the button.
        leave(p.teParole);
        choose(p.cbLevelDefence, 2);
        p.btSetParole->click();
        QVERIFY(logged(*form, "Protection enabled"));
        QVERIFY(test::settle(*form));
        QVERIFY(!p.btSetParole->isEnabled());
        QCOMPARE(protectionLevel(sim), std::uint16_t{2});
        QCOMPARE(contents(recordFile(*form)), std::string("Abcd2345"));

        p.btRequest->click();
        // The key comes from the device and not at once, so the test polls until all 32 characters
        // are there.
        QTRY_COMPARE_WITH_TIMEOUT(p.teReq->text().size(), 32, 3000);
        p.btCopyReq->click();
        QCOMPARE(QApplication::clipboard()->text(), p.teReq->text());
        // Support's answer comes back through the clipboard.
        QApplication::clipboard()->setText(QString::fromStdString(
            sim::responseKeyFor(p.teReq->text().toStdString(), sim::supportSecret())));
        // The first button takes the answer from the clipboard into its field, and the second one
        // sends it; in the other order there would be nothing to send.
        p.btInsertHash->click();
        p.btHashErase->click();
        QVERIFY(logged(*form, "Protection removed by hash"));
        QVERIFY(test::settle(*form));
        QCOMPARE(p.cbLevelDefence->currentIndex(), 0);
        QVERIFY(p.btSetParole->isEnabled());
        QCOMPARE(protectionLevel(sim), std::uint16_t{0});

        // At level 0 there is nothing to erase, and the user must be told so.
        p.btEraseParole->click();
        QVERIFY(logged(*form, "Protection is not enabled"));
    }

    void clockAndIdentifierString() {
        SimulatedDevice sim(53);
        auto form = connect(sim);
        QVERIFY(form);
        // The clock is put back one hour by a frame sent directly to the device, so that setting
        // it has a visible effect.
        sim.device.handleFrame(
            link::buildWriteRequest(sim.device.address(), config::kRegDeviceClock,
                                    config::encodeDeviceTime(hostSeconds() - 3600)));
        // Of the 3600 seconds 600 remain as margin. The sum stands on the device's side because
        // the seconds are unsigned and a difference could wrap around.
        QVERIFY(deviceClock(sim) + 3000 < hostSeconds());
        form->settingsPage->ui.btSetTime->click();
        QVERIFY(logged(*form, "Time has been set"));
        // Five seconds are allowed for the time between setting the clock and reading it.
        QVERIFY(deviceClock(sim) + 5 >= hostSeconds());

        // The string fills the identifier completely: 32 registers of two bytes hold 64 characters
        // and leave no room for a terminating zero.
        const QString text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        QCOMPARE(text.size(), 64);
        QLineEdit* field = form->settingsPage->ui.teUserString;
        const auto& p = form->protectionPage->ui;
        field->setText(text);
        p.btWriteUserString->click();
        QVERIFY(logged(*form, "Identifier written"));
        const auto stored = sim.bytes(config::kRegUserString, 32);
        // The length is given explicitly, since the stored bytes carry no end mark.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(stored.data()), 64), text.toLatin1());

        // The field is emptied so that the text seen next must have been read from the device.
        field->clear();
        p.btReadUserString->click();
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), text, 3000);

        // An empty field never clears the device's identifier.
        field->clear();
        p.btWriteUserString->click();
        QVERIFY(logged(*form, "Identifier is not set"));
        QCOMPARE(sim.bytes(config::kRegUserString, 32), stored);
    }

    void newAddressNeedsTheAddressInThePortRow() {
        SimulatedDevice sim(52);
        auto form = connect(sim);
        QVERIFY(form);
        form->settingsPage->ui.edModBusAddrCR->setText("F3");
        form->settingsPage->ui.btSaveConfig->click();
        QVERIFY(logged(*form, "Device address changed"));
        // The device moves to the new address as soon as it is written. The window goes on asking
        // at the old one until the port row is changed.
        QCOMPARE(sim.device.address(), std::uint8_t{0xF3});
        // The device no longer answers where the PC looks for it.
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("-----"), 5000);

        // The new watch is made before the address is typed, because that edit starts the search
        // which finds the device.
        test::ConnectionWatch connected(*form);
        form->port.edModbusAddr->setText("F3");
        QVERIFY(connected.wait());
        QCOMPARE(form->bar.Panel2->text(), QString("VAZA-2.17"));
        // The page was filled again from the device, which now holds the new address in its block.
        QCOMPARE(form->settingsPage->ui.edModBusAddrCR->text(), QString("F3"));
    }
};

QTEST_MAIN(SettingsDeviceTest)
#include "SettingsDeviceTest.moc"
