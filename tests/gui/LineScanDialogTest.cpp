// "Scan the line" as a user meets it: the dialog fills its table as devices are found,
// stops from its button and from Escape, says when the port went away, forgets its result
// when the port changes, and connects to the device picked as the start-up does.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <vector>

#include "GuiFixture.h"
#include "SimulatedDevice.h"
#include "UserInput.h"
#include "core/app/CaptionTable.h"
#include "gui/app/ScanDialog.h"
#include "gui/widgets/Panel.h"
#include "sim/SimLine.h"

using namespace zr;
using test::choose;

namespace {

// Several simulated devices on one pty, offered to the window as its port.
struct SimulatedLine : sim::SimLine {
    explicit SimulatedLine(const std::vector<sim::DeviceSetup>& setups) : SimLine(setups) {
        qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(endpoint->path()));
    }
    ~SimulatedLine() { qunsetenv("ZRCONF_EXTRA_PORTS"); }
};

sim::DeviceSetup device(std::uint8_t type, std::uint8_t address, int baud,
                        platform::FrameFormat format, std::uint32_t serial) {
    auto s = test::SimulatedDevice::setup(type, 0x01, {});
    s.address = address;
    s.line = {baud, format};
    s.serial = serial;
    return s;
}

// A reader where the window looks first, a controller elsewhere, two readers at F2.
std::vector<sim::DeviceSetup> siteLine() {
    return {device(63, 0xF0, 115200, platform::FrameFormat::N1, 11),
            device(53, 0xD0, 19200, platform::FrameFormat::O1, 22),
            device(52, 0xF2, 115200, platform::FrameFormat::N1, 33),
            device(52, 0xF2, 115200, platform::FrameFormat::N1, 44)};
}

// A few addresses at two speeds and two formats: a scan of a second or two.
void chooseSmallScan(gui::ScanDialog& dialog) {
    dialog.ui.edScanAddrs->setText("F0-F2,D0");
    for (QCheckBox* speed : dialog.ui.speeds)
        speed->setChecked(speed->text() == "19200" || speed->text() == "115200");
    for (QCheckBox* format : dialog.ui.formats)
        format->setChecked(format->text() == "8-N-1" || format->text() == "8-O-1");
}

QStringList row(const QTableWidget* table, int r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    return cells;
}

void doubleClickRow(QTableWidget* table, int r) {
    // A double click is a press and release, then a second press that comes as the double
    // click, and its release.
    const QPoint at = table->visualItemRect(table->item(r, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class LineScanDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    std::unique_ptr<gui::TForm1> connectedWindow() {
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        if (!QTest::qWaitFor([&] { return form->bar.Panel2->text() == "ZOVA-2.18"; }, 8000))
            return nullptr;
        return form;
    }

  private slots:
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    void cleanup() { home_.reset(); }

    void listsTheLineAndConnectsToThePickedDevice() {
        SimulatedLine line(siteLine());
        auto form = connectedWindow();
        QVERIFY(form);
        gui::ScanDialog& dialog = *form->scanDialog;
        chooseSmallScan(dialog);
        choose(form->port.cbSearch, app::kScanLineEntry);
        QVERIFY(dialog.isVisible());
        QCOMPARE(form->port.cbSearch->currentIndex(), 0);  // still names the search
        QVERIFY(dialog.running());
        QVERIFY(!dialog.ui.btScanStart->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 20000);

        QTableWidget* table = dialog.ui.sgScan;
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(row(table, 0),
                 (QStringList{"D0", "19200", "8-O-1", "VURE Raze fuelling controller (EM)",
                              "DOZE-1.31", "22"}));
        QCOMPARE(row(table, 1), (QStringList{"F0", "115200", "8-N-1", "ZR-CardReader Raze (EM)",
                                             "ZOVA-2.18", "11"}));
        QCOMPARE(dialog.ui.lvScanWarnings->count(), 1);
        QCOMPARE(
            dialog.ui.lvScanWarnings->item(0)->text(),
            QString(
                "answers spoilt at F2, 115200 bit/s, 8-N-1: two devices may share this address"));
        QCOMPARE(dialog.ui.lbScanState->text(), QString("Devices found: 2"));
        QVERIFY(test::logText(*form).contains("Scan finished; devices found - 2"));
        // The port row is what it was, and the reader is polled again.
        QCOMPARE(form->port.edModbusAddr->text(), QString("F0"));

        doubleClickRow(table, 0);
        QCOMPARE(form->port.edModbusAddr->text(), QString("D0"));
        QCOMPARE(form->port.cbBaudRate->currentText(), QString("19200"));
        QCOMPARE(form->port.cbFormatPort->currentIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("DOZE-1.31"), 8000);
        QCOMPARE(form->bar.Panel1->text(), QString("22"));

        // Asked again, the dialog shows its result rather than scanning anew.
        dialog.hide();
        choose(form->port.cbSearch, app::kScanLineEntry);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.running());
        QCOMPARE(table->rowCount(), 2);
    }

    void stopButtonAndEscapeEndTheScanMidway_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("the Stop button") << false;
        QTest::newRow("Escape") << true;
    }
    void stopButtonAndEscapeEndTheScanMidway() {
        QFETCH(bool, escape);
        SimulatedLine line(siteLine());
        auto form = connectedWindow();
        QVERIFY(form);
        gui::ScanDialog& dialog = *form->scanDialog;
        choose(form->port.cbSearch, app::kScanLineEntry);  // every address: minutes
        QTRY_VERIFY_WITH_TIMEOUT(dialog.ui.pbScan->value() > 5, 5000);
        if (escape) {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog.ui.btScanStop, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 2000);
        QVERIFY(test::logText(*form).contains("Scan stopped; devices found - "));
        QVERIFY(dialog.ui.lbScanState->text().endsWith(": stopped"));
        QVERIFY(dialog.isVisible());  // Escape stops a scan; only then does it close
        const int reached = dialog.ui.pbScan->value();
        QTest::qWait(300);
        QCOMPARE(dialog.ui.pbScan->value(), reached);
        // The window polls its device again.
        QTRY_VERIFY_WITH_TIMEOUT(form->device()->state().linkIdle, 1000);
        if (escape) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
    }

    void thePortGoingAwayEndsTheScan() {
        SimulatedLine line(siteLine());
        auto form = connectedWindow();
        QVERIFY(form);
        gui::ScanDialog& dialog = *form->scanDialog;
        choose(form->port.cbSearch, app::kScanLineEntry);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.ui.pbScan->value() > 5, 5000);
        line.endpoint.reset();  // the adapter pulled out
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 3000);
        QVERIFY(test::logText(*form).contains("Scan ended: the port is gone"));
        QVERIFY(dialog.ui.lbScanState->text().endsWith(": the port is gone"));
    }

    void anotherPortForgetsTheResult() {
        SimulatedLine line(siteLine());
        auto form = connectedWindow();
        QVERIFY(form);
        gui::ScanDialog& dialog = *form->scanDialog;
        chooseSmallScan(dialog);
        choose(form->port.cbSearch, app::kScanLineEntry);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 20000);
        QCOMPARE(dialog.ui.sgScan->rowCount(), 2);
        form->port.cbListComPorts->setEditText("/dev/null");
        emit form->port.cbListComPorts->lineEdit()->returnPressed();
        QCOMPARE(dialog.ui.sgScan->rowCount(), 0);
        QCOMPARE(dialog.ui.lvScanWarnings->count(), 0);
    }
};

QTEST_MAIN(LineScanDialogTest)
#include "LineScanDialogTest.moc"
