// The main window with the device session behind it and a simulated device on a pty:
// identification lays the window out for the family, a pulled cable is noticed and a
// device that comes back is identified again, and no device leaves the offline family.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "core/app/Language.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/widgets/Panel.h"
#include "sim/DeviceStatus.h"

using namespace zr;

namespace {

using test::SimulatedDevice;

// isHidden() reads the widget's own flag, while isVisible() is also false for a widget on a tab
// page that is not in front. The layout checks can therefore ask about background pages without
// switching tabs.
bool shown(QWidget* w) {
    return !w->isHidden();
}

// Looks the page up by object name. A name that matches nothing gives index -1, which Qt reports
// as not visible, so a negative check means something only when the name is right.
bool tabShown(gui::TForm1& form, const char* page) {
    return form.pcCardControl->isTabVisible(
        form.pcCardControl->indexOf(form.findChild<QWidget*>(page)));
}

}  // namespace

// Each test declares the simulated device before the window, so the port is there when the window
// starts and the window is destroyed first. Identification goes on after the window has opened, so
// a test first polls for a text that only an identified or offline window shows, and then checks
// the layout.
class DeviceWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    std::unique_ptr<gui::TForm1> openWindow() {
        return test::openDeviceWindow(*home_, app::Language::English);
    }

  private slots:
    void init() {
        app::setLanguage(app::Language::English);
        home_ = std::make_unique<test::GuiHome>();
    }
    // Runs after each test, failed ones included. The test's own window is gone by then, so the
    // home folder can be dropped; the port variable is cleared so that no port carries over into
    // the next test.
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
    }

    void cardReaderLayout() {
        SimulatedDevice sim(63, 0x03);
        auto form = openWindow();
        // The one wait of this test: the checks after it read the window at once and count on the
        // layout being done when the type text appears.
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.pDevice_Type->text(),
                                  QString("ZR-CardReader Raze (EM+NFC)"), 8000);
        QCOMPARE(form->bar.Panel1->text(), QString("123456"));
        QCOMPARE(form->bar.Panel2->text(), QString("ZOVA-2.18"));
        const auto& s = form->settingsPage->ui;
        QVERIFY(shown(s.gbVEDA) && shown(s.gbOK1) && shown(s.gbOK2));
        QVERIFY(!shown(s.gbVRFC) && !shown(s.gbUSS) && !shown(s.agbShift) && !shown(s.gbSetTime));
        QVERIFY(shown(s.cbE_Marine) && shown(s.cbNFC));
        // With a device identified there is no family to choose, so both buttons are hidden; they
        // return when the device is lost.
        QVERIFY(!shown(form->bar.rbVEDA) && !shown(form->bar.rbVRFC));
        QVERIFY(tabShown(*form, "TabSheet2"));
    }

    void fuelControllerLayout() {
        SimulatedDevice sim(53);
        auto form = openWindow();
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("DOZE-1.31"), 8000);
        const auto& s = form->settingsPage->ui;
        // The version text may show before the groups are laid out, so the layout gets a wait of
        // its own.
        QTRY_VERIFY(shown(s.gbVRFC));
        QVERIFY(!shown(s.gbVEDA));
        QVERIFY(shown(s.gbUSS) && shown(s.agbShift) && shown(s.gbSetTime) && shown(s.cbOldVRFC));
        QVERIFY(tabShown(*form, "TabSheet1"));  // DOZE-1.31 has protection
        QVERIFY(shown(s.teUserString));
        QVERIFY(form->bar.rbVRFC->isChecked());
        QCOMPARE(form->menu.OpenCardList1->text(), QString("Open CardListVURE.csv"));
        QVERIFY(form->menu.miLog->isVisible());
        QCOMPARE(form->menu.miLog->text(), QString("Save log to file"));
        // The poll shows the device clock and the pulse counter.
        sim::setPulseCounter(sim.device, 321);
        // The counter was set after identification, so only a later poll can bring 321 into the
        // panel.
        QTRY_COMPARE_WITH_TIMEOUT(s.Panel3->text(), QString("321"), 3000);
        QVERIFY(!s.pTime->text().isEmpty());
    }

    void tagReaderLayout() {
        SimulatedDevice sim(71);
        auto form = openWindow();
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.pDevice_Type->text(),
                                  QString("RE-Zezoro-D magnetic tag reader"), 8000);
        const auto& s = form->settingsPage->ui;
        QVERIFY(shown(s.gbVEDA));
        QVERIFY(!shown(s.gbOK1) && !shown(s.gbOK2) && !shown(s.gbTypeCard));
        QVERIFY(shown(s.lbId_M));
        QCOMPARE(s.lbId_M->text(), QString("Magnetic tag ID"));
        QVERIFY(!tabShown(*form, "TabSheet2"));
    }

    void newCardsAppearInTheList() {
        SimulatedDevice sim(52);
        auto form = openWindow();
        // Both an empty text and "-----" mean no identified device. The card is presented only
        // after this wait, so it arrives while the window is already following the device.
        QTRY_VERIFY_WITH_TIMEOUT(
            !form->bar.Panel2->text().isEmpty() && form->bar.Panel2->text() != "-----", 8000);
        sim::presentCard(sim.device, 6011168, 1);
        QListWidget* list = form->cardsPage->ui.lbReadingCard;
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 3000);
        // The list shows the number in lower-case hexadecimal: 6011168 is 0x5bb920.
        QCOMPARE(list->item(0)->text(), QString("5bb920"));
    }

    void pulledCableIsNoticedAndTheDeviceComesBack() {
        SimulatedDevice sim(72);
        auto form = openWindow();
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 8000);
        // The port stays open and the device merely stops answering, so the window has to conclude
        // from missing answers that it is gone.
        sim.device.faults().silent = true;
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("-----"), 10000);
        QVERIFY(shown(form->bar.rbVEDA));
        sim.device.faults().silent = false;
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("VIVO-2.18"), 8000);
        QTRY_VERIFY(!shown(form->bar.rbVEDA));
    }

    void deviceLogLinesAreCutTo127Characters() {
        QCOMPARE(gui::cutLogLine(QString(200, 'x')), QString(127, 'x'));
        QCOMPARE(gui::cutLogLine(QString(12, 'y')), QString(12, 'y'));
        // A character outside the basic plane is never split in two.
        const QString wide = QString(126, 'z') + QString::fromUcs4(U"\U0001F600") + "tail";
        // The emoji takes two UTF-16 units, 127 and 128 of the text. A plain cut at 127 would keep
        // half of it, so the result is one unit shorter, 126.
        QCOMPARE(gui::cutLogLine(wide), QString(126, 'z'));
    }

    void noDeviceGivesTheOfflineFamilies() {
        SimulatedDevice sim(52);
        // Silenced before the window opens, so that no identification can succeed and the offline
        // family applies.
        sim.device.faults().silent = true;
        auto form = openWindow();
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.pDevice_Type->text(),
                                  QString("Modbus commands for ZR-CardReader Raze"), 8000);
        QVERIFY(!tabShown(*form, "TabSheet1"));
        form->bar.rbVRFC->click();
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.pDevice_Type->text(),
                                  QString("Modbus commands for VURE Raze controller"), 3000);
        QVERIFY(tabShown(*form, "TabSheet1"));
        // Offline, the tab is shown for this family, but its two buttons stay disabled.
        QVERIFY(!form->findChild<QPushButton*>("btEraseParole")->isEnabled());
        QVERIFY(!form->findChild<QPushButton*>("btSetParole")->isEnabled());
        QVERIFY(shown(form->settingsPage->ui.gbVRFC));
    }
};

QTEST_MAIN(DeviceWindowTest)
#include "DeviceWindowTest.moc"
