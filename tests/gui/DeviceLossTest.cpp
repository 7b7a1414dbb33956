// What the window tells and keeps when the device goes away, comes back, or the user
// moves to a port where nothing answers: simulated devices on ptys behind the window.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/link/Identification.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/widgets/Panel.h"

using namespace zr;
using test::choose;
using test::shown;
using test::SimulatedDevice;

namespace {

// Log lines are compared by exact colour. The green is the same as Qt::darkGreen; Qt::green is the
// brighter (0, 255, 0) and would not match.
const QColor kRed(Qt::red);
const QColor kGreen(0, 128, 0);

// The page is found by its object name. An unknown name gives a null widget and index -1, which
// reads as hidden, so a check that a tab is shown also proves that the name exists.
bool tabShown(gui::TForm1& form, const char* page) {
    return form.pcCardControl->isTabVisible(
        form.pcCardControl->indexOf(form.findChild<QWidget*>(page)));
}

// Waits for a link restart of the window to run to its end (a device came or went).
bool restartLink(gui::TForm1& form) {
    // The spy is connected before the restart is asked for. wait() counts only signals that arrive
    // while it runs, so this relies on the port list being reported from the event loop, after
    // deviceTreeChanged() has returned.
    QSignalSpy restarts(form.device(), &gui::DeviceController::portsListed);
    form.deviceTreeChanged();
    // Settling is awaited only after the ports are listed; before that the window could look idle
    // because the restart had not begun. False means that one of the two waits ran out.
    return restarts.wait(3000) && test::settle(form);
}

// The port stays open and only the answers stop. Returning after the panel shows dashes matters: a
// test that let the device speak sooner might never have made the window notice a loss.
void pullCable(SimulatedDevice& sim, gui::TForm1& form) {
    sim.device.faults().silent = true;
    QTRY_COMPARE_WITH_TIMEOUT(form.bar.Panel2->text(), QString("-----"), 10000);
}

}  // namespace

// Every test makes its simulated devices before the window, so the window is destroyed first and
// never outlives the device it talks to. The home is a member instead, renewed around each test by
// init() and cleanup().
class DeviceLossTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

  private slots:
    // Qt Test calls init() before every test function and every data row, so no settings pass from
    // one row to the next.
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    // Runs after a failed test as well. The variable belongs to the whole process, so ports
    // offered by one test would otherwise still be offered in the next.
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void lossAndReturnAreSaidOnce_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("back");
        QTest::newRow("Russian") << false << QString("Прибор не отвечает")
                                 << QString("Прибор снова найден");
        QTest::newRow("English") << true << QString("Device not responding")
                                 << QString("Device found again");
    }
    void lossAndReturnAreSaidOnce() {
        QFETCH(bool, english);
        QFETCH(QString, lost);
        QFETCH(QString, back);
        SimulatedDevice sim(72);
        auto form = test::openDeviceWindow(
            *home_, english ? app::Language::English : app::Language::Russian);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 8000);
        // The first connection is not a return and must not be preceded by a loss message.
        QVERIFY(test::logLines(*form, lost).isEmpty());
        pullCable(sim, *form);
        // Identification goes on every 200 ms while the device is away: said once.
        QTest::qWait(1000);
        // Comparing with a list of one colour checks two things at once: there is a single line,
        // and it is red. The second of waiting leaves room for about five more attempts, 1000 /
        // 200, that must add nothing.
        QCOMPARE(test::logLines(*form, lost), QList<QColor>{kRed});
        sim.device.faults().silent = false;
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 8000);
        // The log line gets its own wait because it need not appear at the same moment as the name
        // in the panel.
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, back), QList<QColor>{kGreen}, 3000);
        QCOMPARE(test::logLines(*form, lost).size(), 1);
    }

    void aLostFuelControllerKeepsItsFamily() {
        SimulatedDevice sim(53);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        QVERIFY(form->bar.rbVEDA->isChecked());  // the reader's family before the device
        // The window starts with the reader's family; only the connection moves it to the
        // controller's. Without this wait the next check would still see the old button.
        QVERIFY(test::ConnectionWatch(*form).wait());
        QVERIFY(form->bar.rbVRFC->isChecked());
        pullCable(sim, *form);
        // The caption may follow the dashes in the panel a little later, so it is awaited. The
        // checks after it then describe the finished state: the controller's group, tab and button
        // stay, while the password button is disabled without a device.
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.pDevice_Type->text(),
                                  QString("Modbus commands for VURE Raze controller"), 3000);
        const auto& s = form->settingsPage->ui;
        QVERIFY(shown(s.gbVRFC) && !shown(s.gbVEDA));
        QVERIFY(tabShown(*form, "TabSheet1"));
        QVERIFY(!form->findChild<QPushButton*>("btSetParole")->isEnabled());
        QVERIFY(form->bar.rbVRFC->isChecked() && shown(form->bar.rbVRFC));
    }

    void anotherPortWithoutAnAnswerClearsTheDeviceAndSaysWhatWasTried() {
        SimulatedDevice reader(63);
        SimulatedDevice silent(52);
        // Silenced before the window opens, so this port cannot answer at any time during the
        // test.
        silent.device.faults().silent = true;
        test::offerPorts({&reader, &silent});
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("ZOVA-2.18"), 8000);
        const auto& s = form->settingsPage->ui;
        QVERIFY(test::settle(*form));
        // An index of 0 or more shows that a speed was filled in. The -1 expected after the move
        // is therefore a real change, not a box that was empty from the start.
        QVERIFY(s.cbModBusSpeed->currentIndex() >= 0);  // the device's own speed

        QComboBox* ports = form->port.cbListComPorts;
        // The entry is looked up by path, so the test does not depend on the order in which the
        // ports are listed.
        choose(ports, ports->findText(QString::fromStdString(silent.endpoint->path())));
        const QString hint(
            "No device answers at F0, 115200 bit/s, 8-N-1: check the address and speed, "
            "or use the search below");
        // The hint has to name the address, speed and frame format that were tried, and appear
        // once, in red.
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, hint), QList<QColor>{kRed}, 8000);
        QCOMPARE(form->bar.Panel1->text(), QString("-----"));
        QCOMPARE(form->bar.Panel2->text(), QString("-----"));
        QCOMPARE(form->bar.pDevice_Type->text(), QString("Modbus commands for ZR-CardReader Raze"));
        // An index of -1 means no selection: the speed and format of the reader must not stay on
        // the page as if they belonged to the silent port.
        QCOMPARE(s.cbModBusSpeed->currentIndex(), -1);
        QCOMPARE(s.cbFormatModbus->currentIndex(), -1);
        // The user moved away from the device; it was not lost.
        QVERIFY(test::logLines(*form, "Device not responding").isEmpty());
    }

    void noAnswerIsSaidOnceForTheSameSettings_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("atF0");
        QTest::addColumn<QString>("atF1");
        // The two texts of a row differ only in the address, so counting one cannot count the
        // other by mistake.
        QTest::newRow("Russian")
            << false
            << QString(
                   "Прибор не отвечает по адресу F0, 115200 бит/с, 8-N-1: проверьте адрес и "
                   "скорость или воспользуйтесь поиском ниже")
            << QString(
                   "Прибор не отвечает по адресу F1, 115200 бит/с, 8-N-1: проверьте адрес и "
                   "скорость или воспользуйтесь поиском ниже");
        QTest::newRow("English")
            << true
            << QString(
                   "No device answers at F0, 115200 bit/s, 8-N-1: check the address and "
                   "speed, or use the search below")
            << QString(
                   "No device answers at F1, 115200 bit/s, 8-N-1: check the address and "
                   "speed, or use the search below");
    }
    void noAnswerIsSaidOnceForTheSameSettings() {
        QFETCH(bool, english);
        QFETCH(QString, atF0);
        QFETCH(QString, atF1);
        SimulatedDevice sim(52);
        sim.device.faults().silent = true;
        auto form = test::openDeviceWindow(
            *home_, english ? app::Language::English : app::Language::Russian);
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, atF0).size(), 1, 8000);
        // A restart with unchanged settings tries the same address and speed again and must not
        // add a second line.
        QVERIFY(restartLink(*form));
        QCOMPARE(test::logLines(*form, atF0).size(), 1);
        // A new address makes it a new case that is reported once, while the count for F0 stays at
        // 1.
        form->port.edModbusAddr->setText("F1");
        QVERIFY(restartLink(*form));
        QCOMPARE(test::logLines(*form, atF1).size(), 1);
        QCOMPARE(test::logLines(*form, atF0).size(), 1);
    }

    void theSameDeviceBackKeepsUnsavedEditsAnotherOneFillsThePage() {
        SimulatedDevice sim(53);
        config::FuelConfig stored;
        stored.periodOff = 30;
        stored.fuelOrder = 1;
        // The 4 is the stored speed and shows as 115200 in the list; entry 2, chosen below, is
        // 38400.
        stored.port = {sim.device.address(), 4, 0};
        sim.setBlock(stored);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        QVERIFY(test::ConnectionWatch(*form).wait());
        const auto& s = form->settingsPage->ui;
        QCOMPARE(s.edPeriod_Off->text(), QString("30"));

        // Edits not saved yet.
        s.edPeriod_Off->setText("77");
        choose(s.cbDevMode, 3);
        choose(s.cbModBusSpeed, 2);
        pullCable(sim, *form);
        QCOMPARE(s.cbDevMode->currentIndex(), 0);  // what the loss handling shows meanwhile
        // The watch is made while the device is still silent, so the new connection cannot happen
        // before anyone is watching.
        test::ConnectionWatch back(*form);
        sim.device.faults().silent = false;
        QVERIFY(back.wait(10000));
        // The serial number is the same as before, so the edits win over the stored values, even
        // though the mode box showed 0 in between.
        QCOMPARE(s.edPeriod_Off->text(), QString("77"));
        QCOMPARE(s.cbDevMode->currentIndex(), 3);
        QCOMPARE(s.cbModBusSpeed->currentText(), QString("38400"));

        // Another controller on the same line (another serial number): its settings show.
        pullCable(sim, *form);
        // Both the settings and the serial number change while the device is silent, so the window
        // meets the other controller in one step. 45 differs from the old 30 and from the edited
        // 77, which tells the three sources apart.
        stored.periodOff = 45;
        sim.setBlock(stored);
        sim.device.withMemory([](sim::RegisterMemory& m) { m.setDword(link::kRegSerial, 654321); });
        test::ConnectionWatch other(*form);
        sim.device.faults().silent = false;
        QVERIFY(other.wait(10000));
        QCOMPARE(form->bar.Panel1->text(), QString("654321"));
        // All the edits are gone: 45 instead of 77, mode 1 instead of 3, and 115200 instead of
        // 38400, as the second controller has them stored.
        QCOMPARE(s.edPeriod_Off->text(), QString("45"));
        QCOMPARE(s.cbDevMode->currentIndex(), 1);
        QCOMPARE(s.cbModBusSpeed->currentText(), QString("115200"));
    }
};

// Provides main() with an application object and runs the slots in the order of their declaration.
QTEST_MAIN(DeviceLossTest)
#include "DeviceLossTest.moc"
