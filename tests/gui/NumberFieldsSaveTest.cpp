// A save of the settings page whose number field holds no number of its kind, or nothing,
// is refused with the field named and nothing sent to the device; numbers at the limits
// are written as the page shows them. Simulated devices on ptys.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "UserInput.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"

using namespace zr;
using test::SimulatedDevice;

// Drives the settings page of a window connected to a simulated device, then compares three
// results of a click on the save button: the texts in boxes_, the log and the block the device
// holds. Texts are put straight into the fields, so the checks made at saving are what is tested,
// not the typing. init() gives each test function and data row a fresh home and an empty boxes_,
// and connect() passes both to the window. The refusal test expects one box and an unchanged
// block; the limits test expects no box and the exact values in the block.
class NumberFieldsSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    // Passed to openSavingWindow() for the window's message texts. It is a member so that it
    // outlives the form, which is local to each test.
    QStringList boxes_;

    // Hides QObject::connect inside this class. Callers check the returned form before using it.
    std::unique_ptr<gui::TForm1> connect(SimulatedDevice& sim) {
        return test::openSavingWindow(*home_, sim, app::Language::English, boxes_);
    }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        boxes_.clear();
    }
    void cleanup() { home_.reset(); }

    void aFieldWithoutANumberStopsTheSave_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each arg() replaces the lowest numbered marker left, so the label goes in first and the
        // limit second: the period rows end up with "from 0 to 65535", the pulse duration row with
        // "from 0 to 60000".
        const QString whole(
            "The field \"%1\" must hold a whole number from 0 to %2. The settings were not "
            "written.");
        const QString decimal(
            "The field \"%1\" must hold a number with \".\" as the decimal separator, for example "
            "1.5. The settings were not written.");
        QTest::newRow("letters pasted into a period")
            << 53 << "edPeriod_Off"
            << "abc" << whole.arg("Timeout before off on pulse loss, sec").arg(65535);
        QTest::newRow("a signed period")
            << 53 << "edEnPerDriver"
            << "-5" << whole.arg("Enable period by driver card, sec").arg(65535);
        QTest::newRow("a cut-off with two points") << 53 << "edLitrsKlapan"
                                                   << "1.2.3" << decimal.arg("Valve cutoff, L");
        QTest::newRow("a factor of a point alone")
            << 53 << "edCoeff_I_L"
            << "." << decimal.arg("Conversion factor, imp/L");
        QTest::newRow("a pulse duration with a point")
            << 63 << "teValue_1_OK1"
            << "1.5" << whole.arg("OC1 output: Pulse duration, ms").arg(60000);
        // An empty field would write a stand-in (0, 1, 1.0) the user never saw.
        const QString empty("The field \"%1\" is empty: enter a value. The settings were not written.");
        QTest::newRow("an empty factor")
            << 53 << "edCoeff_I_L" << "" << empty.arg("Conversion factor, imp/L");
        QTest::newRow("an empty cut-off") << 53 << "edLitrsKlapan" << "" << empty.arg("Valve cutoff, L");
        QTest::newRow("an empty period")
            << 53 << "edPeriod_Off" << "" << empty.arg("Timeout before off on pulse loss, sec");
        QTest::newRow("an empty threshold")
            << 53 << "edLevel_beg" << "" << empty.arg("Refuel start threshold by pulses, L");
        QTest::newRow("an empty pulse duration")
            << 63 << "teValue_1_OK1" << "" << empty.arg("OC1 output: Pulse duration, ms");
    }
    void aFieldWithoutANumberStopsTheSave() {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(QString, text);
        SimulatedDevice sim(static_cast<std::uint8_t>(type));
        auto form = connect(sim);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        // Chosen before the text is set, because the expected message names the field by its
        // meaning in this mode.
        if (type == 63) test::chooseMode(s.cbModeOK1, 1);  // a pulse: value 1 is its duration
        // As the context menu pastes it: past the key filter.
        form->findChild<QLineEdit*>(field)->setText(text);
        const auto before = sim.block();
        s.btSaveConfig->click();
        // value(0) yields an empty string when no box came, so a missing message fails as a
        // mismatch instead of reading past the end of the list.
        QTEST(boxes_.value(0), "message");
        QCOMPARE(boxes_.size(), 1);
        // Lets pending work finish first; otherwise the two checks below could pass merely because
        // a write had not happened yet.
        QVERIFY(test::settle(*form));
        QVERIFY(!test::logText(*form).contains("Write configuration"));
        QVERIFY(sim.block() == before);
    }

    void theLimitsAreWrittenAsShown() {
        SimulatedDevice sim(53);
        auto form = connect(sim);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        s.edPeriod_Off->setText("0");
        s.edPeriod_Enable->setText("65535");
        s.edEnPerDriver->setText("0");
        s.edLitrsKlapan->setText("99999");
        s.edCoeff_I_L->setText("0.00001");
        s.btSaveConfig->click();
        // The write completes after click() has returned, so the log is polled for up to 5 seconds
        // and the block is read only then.
        QTRY_VERIFY_WITH_TIMEOUT(test::logText(*form).contains("Configuration written"), 5000);
        QVERIFY(boxes_.isEmpty());
        const auto block = std::get<config::FuelConfig>(sim.block());
        QCOMPARE(block.periodOff, std::uint16_t{0});
        QCOMPARE(block.periodEnable, std::uint16_t{65535});
        QCOMPARE(block.periodDriver, std::uint16_t{0});
        QCOMPARE(block.valveCutoff, 99999.0f);
        // QCOMPARE on floats allows a small relative difference, not an absolute one, so a factor
        // rounded down to 0 would still fail here.
        QCOMPARE(block.conversionFactor, 0.00001f);
    }
};

QTEST_MAIN(NumberFieldsSaveTest)
#include "NumberFieldsSaveTest.moc"
