// A save of the settings page reports only what the device took: the block is read back
// and every field the device kept otherwise is named in red in place of "Configuration
// written"; a box the family's block has no bit for is not offered. Simulated devices on
// ptys, driven through the page's controls.
#include <QCheckBox>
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

namespace {

// The user empties a field and types `text` into it, then leaves it.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    test::leave(field);
}

const QColor kRed(Qt::red);

}  // namespace

class SaveCheckWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;
    QStringList boxes_;

    std::unique_ptr<gui::TForm1> connect(SimulatedDevice& sim, app::Language language) {
        return test::openSavingWindow(*home_, sim, language, boxes_);
    }

  private slots:
    void init() {
        home_ = std::make_unique<test::GuiHome>();
        boxes_.clear();
    }
    void cleanup() { home_.reset(); }

    void theOneWireBoxIsOfferedWhereTheBlockHasItsBit_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("DOZE") << 53 << false;
        QTest::newRow("DUZI") << 64 << false;
        QTest::newRow("VAZA") << 52 << true;
        QTest::newRow("ZOVA") << 63 << true;
        QTest::newRow("VIVO") << 72 << true;
    }
    void theOneWireBoxIsOfferedWhereTheBlockHasItsBit() {
        QFETCH(int, type);
        QFETCH(bool, offered);
        SimulatedDevice sim(static_cast<std::uint8_t>(type));
        auto form = connect(sim, app::Language::English);
        QVERIFY(form);
        QCOMPARE(test::shown(form->settingsPage->ui.cbOneWireEn), offered);
    }

    void fieldsTheDeviceKeptAreNamedInRed_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("English")
            << int(app::Language::English)
            << "Configuration: not taken by the device: Conversion factor, imp/L; Valve cutoff, L";
        QTest::newRow("Russian") << int(app::Language::Russian)
                                 << "Конфигурация - не принято прибором: Коэффициент пересчета, "
                                    "имп/л; Отсечка клапана, л";
    }
    void fieldsTheDeviceKeptAreNamedInRed() {
        QFETCH(int, language);
        QFETCH(QString, line);
        SimulatedDevice sim(53);
        // The device answers the write but keeps the factor and the cut-off.
        sim.device.faults().ignoreWritesFirst = 0x3C;
        sim.device.faults().ignoreWritesCount = 4;
        auto form = connect(sim, static_cast<app::Language>(language));
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        typeInto(s.edPeriod_Off, "30");
        typeInto(s.edCoeff_I_L, "250.5");
        typeInto(s.edLitrsKlapan, "0.75");
        QTest::mouseClick(s.btSaveConfig, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, line), QList<QColor>{kRed}, 5000);
        QVERIFY(test::settle(*form));
        QVERIFY(!test::logText(*form).contains("Configuration written"));
        QVERIFY(!test::logText(*form).contains("Конфигурация записана"));
        const auto held = std::get<config::FuelConfig>(sim.block());
        QCOMPARE(held.periodOff, std::uint16_t{30});
        QCOMPARE(held.conversionFactor, 1.0f);
        QVERIFY(boxes_.isEmpty());

        // Once the device takes everything again, the save says so.
        sim.device.faults().ignoreWritesCount = 0;
        QTest::mouseClick(s.btSaveConfig, Qt::LeftButton);
        const QString written = language == int(app::Language::English) ? "Configuration written"
                                                                        : "Конфигурация записана";
        QTRY_COMPARE_WITH_TIMEOUT(test::logLines(*form, written).size(), 1, 5000);
        QCOMPARE(std::get<config::FuelConfig>(sim.block()).conversionFactor, 250.5f);
    }

    void aReaderValueTheDeviceKeptIsNamedByItsOutput() {
        SimulatedDevice sim(63);
        sim.device.faults().ignoreWritesFirst = 0x35;
        sim.device.faults().ignoreWritesCount = 1;
        auto form = connect(sim, app::Language::English);
        QVERIFY(form);
        const auto& s = form->settingsPage->ui;
        test::chooseMode(s.cbModeOK1, 1);  // a pulse: value 1 is its duration
        typeInto(s.teValue_1_OK1, "300");
        QTest::mouseClick(s.btSaveConfig, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            test::logLines(
                *form, "Configuration: not taken by the device: OC1 output: Pulse duration, ms"),
            QList<QColor>{kRed}, 5000);
        QVERIFY(!test::logText(*form).contains("Configuration written"));
    }
};

QTEST_MAIN(SaveCheckWindowTest)
#include "SaveCheckWindowTest.moc"
