// The event log and the I/O test in the window with a simulated fuel controller: the
// download into "LogList.txt" on the device thread, a device that goes silent midway,
// the erase, the two presses of the I/O test, and the log viewer with its filters, chart
// and CSV files. ZR_GUI_SHOTS=DIR keeps a picture of the viewer in both languages.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "SimulatedDevice.h"
#include "core/platform/AtomicFile.h"
#include "core/eventlog/EventLogCsv.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwarePage.h"
#include "gui/logviewer/EventLogChart.h"
#include "gui/logviewer/EventLogFilter.h"
#include "gui/logviewer/EventLogModel.h"
#include "gui/logviewer/EventLogViewer.h"
#include "gui/services/EventLogControl.h"
#include "gui/services/IoTestButton.h"
#include "sim/DeviceRegisters.h"
#include "sim/EventLog.h"
#include "support/Fixtures.h"

using namespace zr;
using test::SimulatedDevice;

Q_DECLARE_METATYPE(zr::eventlog::SaveLogResult)
Q_DECLARE_METATYPE(zr::eventlog::EraseLogResult)
Q_DECLARE_METATYPE(zr::eventlog::IoTestResult)

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

void keepNames(SimulatedDevice& sim) {
    sim.device.withMemory([](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, 1); });
}

QStringList column(gui::EventLogViewer& viewer, int column) {
    QStringList out;
    const auto& filter = viewer.filter();
    for (int row = 0; row < filter.rowCount(); ++row)
        out << filter.index(row, column).data().toString();
    return out;
}

}  // namespace

class EventLogWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    // The window connected to `sim`, its viewer question answered with `open`.
    std::unique_ptr<gui::TForm1> openConnected(SimulatedDevice&, app::Language language,
                                               QStringList* asked = nullptr, bool open = true) {
        app::setLanguage(language);
        auto form = test::openDeviceWindow(*home_, language);
        test::ConnectionWatch connected(*form);
        if (!connected.wait()) return nullptr;
        form->eventLog->askToView = [asked, open](const QString& question) {
            if (asked) *asked << question;
            return open;
        };
        return form;
    }

    static bool download(gui::TForm1& form) {
        QSignalSpy done(form.eventLog, &gui::EventLogControl::downloaded);
        form.menu.miLog->trigger();
        return done.wait(20000);
    }

  private slots:
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
        app::setLanguage(app::Language::Russian);
    }

    void downloadWritesTheFileAndOffersTheViewer_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("fuellings");
        QTest::newRow("ru") << int(app::Language::Russian) << "LogList-names-ru.txt"
                            << "Файл LogList.txt сохранен"
                            << "Заправка";
        QTest::newRow("en") << int(app::Language::English) << "LogList-names-en.txt"
                            << "File LogList.txt saved"
                            << "Fuelling";
    }

    void downloadWritesTheFileAndOffersTheViewer() {
        QFETCH(int, language);
        QFETCH(QString, fixture);
        QFETCH(QString, saved);
        QFETCH(QString, fuellings);
        SimulatedDevice sim(53);  // DOZE-1.31: records carry the version
        keepNames(sim);
        QStringList asked;
        auto form = openConnected(sim, static_cast<app::Language>(language), &asked);
        QVERIFY(form);
        QVERIFY(form->menu.miLog->isVisible());
        QVERIFY(form->eventLog->viewAction()->isVisible());
        QVERIFY(form->cardsPage->ui.cbWhithFamily->isChecked());

        QVERIFY(download(*form));
        QCOMPARE(fileBytes(home_->path() / "LogList.txt"), test::fixture(fixture.toStdString()));
        QCOMPARE(test::logLines(*form, saved).size(), 1);
        QVERIFY(form->port.ProgressBar1->isHidden());
        QCOMPARE(asked.size(), 1);

        gui::EventLogViewer* viewer = form->eventLog->viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->filter().rowCount(), 19);
        viewer->ui.cbKind->setCurrentIndex(1);
        QCOMPARE(viewer->filter().rowCount(), 5);
        QCOMPARE(column(*viewer, gui::EventLogModel::kKind), QStringList(5, fuellings));
        QCOMPARE(column(*viewer, gui::EventLogModel::kDriverName),
                 (QStringList{"Петров Сергей", "Сидоров", "Kozlov", "Белов", "Сидоров"}));
        QCOMPARE(viewer->ui.chLitres->dayTexts(),
                 (QStringList{"05.03.2024", "06.03.2024", "07.03.2024"}));
        const QList<qreal> litres = viewer->ui.chLitres->litres();
        QCOMPARE(litres.size(), 3);
        QCOMPARE(litres[0], 52.605);
        QCOMPARE(litres[1], 63.0);
        QCOMPARE(litres[2], 23.4);

        // The litres sort as numbers, largest first.
        viewer->ui.tvLog->sortByColumn(gui::EventLogModel::kLitres, Qt::DescendingOrder);
        QCOMPARE(column(*viewer, gui::EventLogModel::kLitres),
                 (QStringList{"55.000", "40.260", "23.400", "12.345", "8.000"}));
        // One card: the chart follows the rows shown.
        viewer->ui.edCard->setText("9147392");
        QCOMPARE(viewer->filter().rowCount(), 2);
        QCOMPARE(viewer->ui.chLitres->dayTexts(), (QStringList{"05.03.2024", "07.03.2024"}));
        viewer->ui.edCard->setText("5bb920");  // the attendant's card in hexadecimal
        QCOMPARE(viewer->filter().rowCount(), 5);

        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (!shots.isEmpty()) {
            viewer->ui.edCard->clear();
            viewer->ui.cbKind->setCurrentIndex(0);
            viewer->ui.tvLog->sortByColumn(gui::EventLogModel::kEntry, Qt::AscendingOrder);
            QDir().mkpath(shots);
            QTest::qWait(200);
            QVERIFY(viewer->grab().save(
                QString("%1/EventLogViewer-%2.png").arg(shots, QTest::currentDataTag())));
            // The file menu with the two items of the log.
            for (QObject* o : form->menu.miLog->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(o)) {
                    menu->popup(form->mapToGlobal(QPoint(0, 0)));
                    QTest::qWait(100);
                    QVERIFY(menu->grab().save(
                        QString("%1/FileMenu-fuel-%2.png").arg(shots, QTest::currentDataTag())));
                    menu->hide();
                }
            }
        }
    }

    void aSilentDeviceLeavesAnIncompleteFileAndNoSuccess() {
        SimulatedDevice sim(53);
        keepNames(sim);
        sim.device.faults().eventLogSilentFrom = 10;
        QStringList asked;
        auto form = openConnected(sim, app::Language::English, &asked, false);
        QVERIFY(form);
        QVERIFY(download(*form));
        const auto transferError = test::logLines(*form, "Transfer error");
        QCOMPARE(transferError.size(), 1);
        const auto incomplete =
            test::logLines(*form, "File LogList.txt is incomplete: it holds 7 records");
        QCOMPARE(incomplete.size(), 1);
        // Both in the error colour, not in that of the information line before them.
        QCOMPARE(incomplete[0], transferError[0]);
        QVERIFY(incomplete[0] !=
                test::logLines(*form, "Writing file LogList.txt. Please wait...")[0]);
        QCOMPARE(test::logLines(*form, "File LogList.txt saved").size(), 0);
        QVERIFY(fileBytes(home_->path() / "LogList.txt").find(" 0010:  ") != std::string::npos);
        QCOMPARE(asked.size(), 1);
        QVERIFY(!form->eventLog->viewer());
    }

    void saveLogNeedsADevice() {
        app::setLanguage(app::Language::English);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        form->menu.miLog->trigger();
        QCOMPARE(test::logLines(*form, "Device is not connected").size(), 1);
        form->settingsPage->ui.btClearLog->click();
        form->firmwarePage->ui.Button7->click();
        QCOMPARE(test::logLines(*form, "Reader is not connected").size(), 2);
        QCOMPARE(form->firmwarePage->ui.Button7->text(), QString("I/O test"));
    }

    void eraseAndTheIoTestRunOnTheDeviceThread() {
        SimulatedDevice sim(64, 0x01);               // DUZI-1.25 without the option: inputs 1..3
        sim.device.faults().ioShortedInputs = 0x38;  // 4..6: never looked at
        auto form = openConnected(sim, app::Language::English);
        QVERIFY(form);

        QSignalSpy erased(form->eventLog, &gui::EventLogControl::erased);
        form->settingsPage->ui.btClearLog->click();
        QVERIFY(erased.wait(5000));
        QCOMPARE(test::logLines(*form, "Log cleared").size(), 1);
        QCOMPARE(sim.device.eventLog()->entries().size(), 1u);

        QPushButton* button = form->firmwarePage->ui.Button7;
        button->click();
        QCOMPARE(button->text(), QString("Start test"));
        QVERIFY(test::settle(*form));
        QCOMPARE(test::logLines(*form, "Connect the gray and blue wires").size(), 1);
        QCOMPARE(test::logLines(*form, "Press the <Start test> button").size(), 1);

        QSignalSpy measured(form->ioTest, &gui::IoTestButton::measured);
        button->click();
        QVERIFY(measured.wait(5000));
        QCOMPARE(button->text(), QString("I/O test"));
        const auto verdict = test::logLines(*form, "Test passed successfully");
        QCOMPARE(verdict.size(), 1);
        // Green like the test's first line, not black like its instructions.
        QCOMPARE(verdict[0], test::logLines(*form, "I/O test:")[0]);
        QVERIFY(verdict[0] != test::logLines(*form, "Press the <Start test> button")[0]);
        QVERIFY(!test::logText(*form).contains("Input"));
    }

    void theViewerOpensAndSavesCsv() {
        app::setLanguage(app::Language::English);
        sim::EventLog log;
        sim::fillSampleEventLog(log, 0xF0, "DOZE-1.31");
        const eventlog::EventLogFormat format{true, true, false};
        QTemporaryDir dir;
        auto file = [&](const char* name) { return (dir.path() + "/" + name).toStdString(); };
        const std::string csv = file("log.csv");
        QVERIFY(
            platform::writeFileAtomically(csv, eventlog::writeEventLogCsv(log.entries(), format)));

        gui::EventLogViewer viewer;
        QStringList warnings;
        viewer.showWarning = [&](const QString&, const QString& text) { warnings << text; };
        QVERIFY(viewer.openCsv(QString::fromStdString(csv)));
        QCOMPARE(viewer.model().rowCount(), 19);
        QCOMPARE(viewer.windowTitle(), QString("Event log - log.csv"));
        QVERIFY(viewer.ui.lbSummary->text().contains("fuellings: 5, dispensed: 139.005 L"));

        const std::string again = file("again.csv");
        QVERIFY(viewer.saveCsv(QString::fromStdString(again)));
        QCOMPARE(fileBytes(again), fileBytes(csv));

        const std::string notALog = file("cards.csv");
        QVERIFY(platform::writeFileAtomically(notALog, "Status;Type;Name\r\n"));
        QVERIFY(!viewer.openCsv(QString::fromStdString(notALog)));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains("is not an event log: No column entry"));
        QCOMPARE(viewer.model().rowCount(), 19);  // what was shown stays
    }
};

QTEST_MAIN(EventLogWindowTest)
#include "EventLogWindowTest.moc"
