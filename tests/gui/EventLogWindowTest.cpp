// The event log and the I/O test in the window with a simulated fuel controller: the
// download into "LogList.txt" on the device thread, a device that goes silent midway,
// the erase, the two presses of the I/O test, and the log viewer with its filters, chart
// and CSV files (what is shown is what is saved). ZR_GUI_SHOTS=DIR keeps a picture of
// the viewer in both languages.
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

// QSignalSpy keeps signal arguments as QVariants, which a custom type can enter only when Qt's
// meta-type system knows it. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(zr::eventlog::SaveLogResult)
Q_DECLARE_METATYPE(zr::eventlog::EraseLogResult)
Q_DECLARE_METATYPE(zr::eventlog::IoTestResult)

namespace {

// Returns the contents unconverted, so that comparisons also cover encoding and line ends. The
// result of the read itself is not passed on; callers judge by the bytes.
std::string fileBytes(const std::filesystem::path& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

// Switches the device to records with names. The tests call it before the window connects, and the
// download test then finds cbWhithFamily already checked.
void keepNames(SimulatedDevice& sim) {
    sim.device.withMemory([](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, 1); });
}

// Reads through the filter and not the model: rows filtered out are missing, and the order is that
// of the current sorting. A test can thus compare exactly what the user sees.
QStringList column(gui::EventLogViewer& viewer, int column) {
    QStringList out;
    const auto& filter = viewer.filter();
    for (int row = 0; row < filter.rowCount(); ++row)
        out << filter.index(row, column).data().toString();
    return out;
}

}  // namespace

// The tests press the window's own buttons and menu items; the device work then runs on the device
// thread and reports back by signal. A spy is therefore created before the press and waited on
// after it, which also keeps the event loop running. The questions and file dialogs are
// replaceable functions, which the tests swap for lambdas so that nothing waits for a user. The
// last two tests need no device and use the viewer alone.
class EventLogWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

    // The window connected to `sim`, its viewer question answered with `open`.
    std::unique_ptr<gui::TForm1> openConnected(SimulatedDevice&, app::Language language,
                                               QStringList* asked = nullptr, bool open = true) {
        // Set before the window is built, as the texts the tests look for depend on it.
        app::setLanguage(language);
        auto form = test::openDeviceWindow(*home_, language);
        test::ConnectionWatch connected(*form);
        // A null result means that no connection came in time; callers check for it before they
        // touch the window.
        if (!connected.wait()) return nullptr;
        // The lambda outlives this call, so it copies the pointer and the answer. The list behind
        // `asked` has to live as long as the window, which is why tests declare it first.
        form->eventLog->askToView = [asked, open](const QString& question) {
            if (asked) *asked << question;
            return open;
        };
        return form;
    }

    // A file of the program folder by its full path.
    QString pathOf(const char* name) const {
        // The log line is compared as text, so the path has to be spelled the same way;
        // lexically_normal() tidies it without touching the disk.
        return QString::fromStdString((home_->path() / name).lexically_normal().string());
    }

    // True means only that the download ended within 20 seconds, not that it succeeded: a device
    // falling silent midway ends in the same signal. Callers check the log and the file for the
    // outcome.
    static bool download(gui::TForm1& form) {
        QSignalSpy done(form.eventLog, &gui::EventLogControl::downloaded);
        form.menu.miLog->trigger();
        return done.wait(20000);
    }

  private slots:
    void init() { home_ = std::make_unique<test::GuiHome>(); }
    // The language is shared by the whole process, so it is put back for the next test. The home
    // folder goes after the test's window, which is a local of the test and already destroyed.
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
        app::setLanguage(app::Language::Russian);
    }

    // Gives one run per language. The enum travels as int, a type QTest already knows, and %1 is
    // filled in later with the full path, known only once the home folder exists.
    void downloadWritesTheFileAndOffersTheViewer_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("fuellings");
        QTest::newRow("ru") << int(app::Language::Russian) << "LogList-names-ru.txt"
                            << "Файл %1 сохранен; пропущено записей с неверной контрольной "
                               "суммой - 1 (№ 9)"
                            << "Заправка";
        QTest::newRow("en") << int(app::Language::English) << "LogList-names-en.txt"
                            << "File %1 saved; records left out for a bad checksum: 1 (entry 9)"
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
        // The fixture differs by language, so this byte comparison also covers the translated
        // texts in the file.
        QCOMPARE(fileBytes(home_->path() / "LogList.txt"), test::fixture(fixture.toStdString()));
        // Named by its full path; the record with a bad checksum of its own by its entry.
        QCOMPARE(test::logLines(*form, saved.arg(pathOf("LogList.txt"))).size(), 1);
        // The records are kept as a table for the viewer of a later run.
        std::string error;
        const auto kept = eventlog::readEventLogCsv(fileBytes(home_->path() / "LogList.csv"), error);
        QVERIFY2(kept, error.c_str());
        // Nothing may be lost or altered on the way through the CSV: what is read back has to
        // equal the entries the device itself holds.
        QCOMPARE(kept->entries, sim.device.eventLog()->entries());
        QVERIFY(form->port.ProgressBar1->isHidden());
        QCOMPARE(asked.size(), 1);

        gui::EventLogViewer* viewer = form->eventLog->viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->filter().rowCount(), 19);
        // The second choice of the box is fuellings, 5 of the 19 rows. This filter stays on for
        // the chart, sorting and card checks below.
        viewer->ui.cbKind->setCurrentIndex(1);
        QCOMPARE(viewer->filter().rowCount(), 5);
        QCOMPARE(column(*viewer, gui::EventLogModel::kKind), QStringList(5, fuellings));
        QCOMPARE(column(*viewer, gui::EventLogModel::kDriverName),
                 (QStringList{"Петров Сергей", "Сидоров", "Kozlov", "Белов", "Сидоров"}));
        QCOMPARE(viewer->ui.chLitres->dayTexts(),
                 (QStringList{"05.03.2024", "06.03.2024", "07.03.2024"}));
        const QList<qreal> litres = viewer->ui.chLitres->litres();
        QCOMPARE(litres.size(), 3);
        // The chart adds up litres by day. The first day has two fuellings, 40.260 + 12.345 =
        // 52.605; the second 55.000 + 8.000 = 63; the third a single one of 23.4.
        QCOMPARE(litres[0], 52.605);
        QCOMPARE(litres[1], 63.0);
        QCOMPARE(litres[2], 23.4);

        // The litres sort as numbers, largest first.
        viewer->ui.tvLog->sortByColumn(gui::EventLogModel::kLitres, Qt::DescendingOrder);
        // Sorted as text, "8.000" would come first in descending order; as a number it comes last.
        QCOMPARE(column(*viewer, gui::EventLogModel::kLitres),
                 (QStringList{"55.000", "40.260", "23.400", "12.345", "8.000"}));
        // One card: the chart follows the rows shown.
        viewer->ui.edCard->setText("9147392");
        // The card filter works together with the kind filter still set, so these are the two
        // fuellings with that card, on the first and third day.
        QCOMPARE(viewer->filter().rowCount(), 2);
        QCOMPARE(viewer->ui.chLitres->dayTexts(), (QStringList{"05.03.2024", "07.03.2024"}));
        viewer->ui.edCard->setText("5bb920");  // the attendant's card in hexadecimal
        // 5bb920 is 6011168 in decimal. The attendant's card is on all five fuellings, so this
        // filter hides none of them.
        QCOMPARE(viewer->filter().rowCount(), 5);

        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (!shots.isEmpty()) {
            // Both filters are cleared and the entry order restored, so that the picture shows the
            // whole log and not the state left by the checks above.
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
                    // popup() returns at once, where exec() would block until the menu closes; the
                    // short wait after it lets the menu be painted before it is grabbed.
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
        // Entries up to 9 are still answered, and entry 9 has the bad checksum, so 8 are read and
        // 1 is left out. The other 1014 cannot be read, which makes 1023 in all.
        sim.device.faults().eventLogSilentFrom = 10;
        QStringList asked;
        auto form = openConnected(sim, app::Language::English, &asked, false);
        QVERIFY(form);
        QVERIFY(download(*form));
        const auto transferError = test::logLines(*form, "Transfer error");
        QCOMPARE(transferError.size(), 1);
        // Whole, though longer than the 127 characters other device lines are cut to.
        const QString file = pathOf("LogList.txt");
        const auto incomplete =
            test::logLines(*form, "File " + file +
                                      " is incomplete: 8 records read, 1014 could not be read; "
                                      "records left out for a bad checksum: 1 (entry 9)");
        // What logLines() returns for a match is its colour, not its text, so comparing elements
        // of two results compares the colours of two lines.
        QCOMPARE(incomplete.size(), 1);
        // Both in the error colour, not in that of the information line before them.
        QCOMPARE(incomplete[0], transferError[0]);
        QVERIFY(incomplete[0] !=
                test::logLines(*form, "Writing file " + file + ". Please wait...")[0]);
        // The leading space keeps the search to the success message, "File ... saved".
        QVERIFY(!test::logText(*form).contains(" saved"));
        // Entry 10 is the first one the device did not answer, and it still has its numbered line
        // in the file.
        QVERIFY(fileBytes(home_->path() / "LogList.txt").find(" 0010:  ") != std::string::npos);
        QCOMPARE(asked.size(), 1);
        // The question was put, but answered with no, so no viewer was created.
        QVERIFY(!form->eventLog->viewer());
    }

    // The viewer from the menu shows the last download, also one of an earlier run.
    void theMenuOpensTheLastDownloadOfAnEarlierRun() {
        {
            // The inner block ends the first run: window and device are destroyed, while the home
            // folder with the saved log stays for the second window.
            SimulatedDevice sim(53);
            keepNames(sim);
            auto form = openConnected(sim, app::Language::English, nullptr, false);
            QVERIFY(form);
            QVERIFY(download(*form));
            QVERIFY(!form->eventLog->viewer());
        }
        // No device is simulated any more, so what the viewer shows can come only from the saved
        // file.
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        form->eventLog->viewAction()->trigger();
        gui::EventLogViewer* viewer = form->eventLog->viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->model().rowCount(), 19);
        QCOMPARE(viewer->windowTitle(), QString("Event log - LogList.csv"));
        // Escape closes it, as it closes a dialog.
        QTest::keyClick(viewer->ui.tvLog, Qt::Key_Escape);
        QVERIFY(!viewer->isVisible());
    }

    void theIoTestOfASilentDeviceGivesNoVerdict() {
        SimulatedDevice sim(63);
        auto form = openConnected(sim, app::Language::English);
        QVERIFY(form);
        QPushButton* button = form->firmwarePage->ui.Button7;
        button->click();
        // The first press has to be through before the fault is set, or it would hit the
        // preparation instead of the measurement.
        QVERIFY(test::settle(*form));
        // Only reads at this register are refused, so it is the measurement that gets no answer.
        sim.device.faults().refuseReadsAt = sim::kRegTestIo;
        QSignalSpy measured(form->ioTest, &gui::IoTestButton::measured);
        button->click();
        QVERIFY(measured.wait(5000));
        QCOMPARE(test::logLines(*form, "Device not responding: the test has no result").size(), 1);
        // Without a reading, neither a faulty input nor a failed test may be reported; both would
        // blame the wiring for a missing answer.
        QVERIFY(!test::logText(*form).contains("Input"));
        QVERIFY(!test::logText(*form).contains("Test FAILED"));
        QCOMPARE(button->text(), QString("I/O test"));
    }

    void saveLogNeedsADevice() {
        app::setLanguage(app::Language::English);
        auto form = test::openDeviceWindow(*home_, app::Language::English);
        // No simulated device exists in this test, so each action has to be turned down with a log
        // line instead of waiting for an answer.
        form->menu.miLog->trigger();
        QCOMPARE(test::logLines(*form, "Device is not connected").size(), 1);
        form->settingsPage->ui.btClearLog->click();
        form->firmwarePage->ui.Button7->click();
        // Two lines, one from the erase button and one from the I/O test; the log download words
        // its refusal differently.
        QCOMPARE(test::logLines(*form, "Reader is not connected").size(), 2);
        // A refused press must not count as the first of the two, so the button keeps its initial
        // text.
        QCOMPARE(form->firmwarePage->ui.Button7->text(), QString("I/O test"));
    }

    void eraseAndTheIoTestRunOnTheDeviceThread() {
        SimulatedDevice sim(64, 0x01);               // DUZI-1.25 without the option: inputs 1..3
        // Bit 0 stands for input 1, so 0x38, binary 111000, shorts inputs 4 to 6. This device has
        // inputs 1 to 3 tested, so the test must still pass.
        sim.device.faults().ioShortedInputs = 0x38;  // 4..6: never looked at
        auto form = openConnected(sim, app::Language::English);
        QVERIFY(form);

        QSignalSpy erased(form->eventLog, &gui::EventLogControl::erased);
        form->settingsPage->ui.btClearLog->click();
        QVERIFY(erased.wait(5000));
        QCOMPARE(test::logLines(*form, "Log cleared").size(), 1);
        // The log is not empty after the erase: one entry remains.
        QCOMPARE(sim.device.eventLog()->entries().size(), 1u);

        QPushButton* button = form->firmwarePage->ui.Button7;
        button->click();
        // The text changes within the click itself, before the device thread has answered. The
        // instructions appear later, which is why settle() comes before the checks on the log.
        QCOMPARE(button->text(), QString("Start test"));
        QVERIFY(test::settle(*form));
        QCOMPARE(test::logLines(*form, "Connect the gray and blue wires").size(), 1);
        QCOMPARE(test::logLines(*form, "Press the <Start test> button").size(), 1);

        QSignalSpy measured(form->ioTest, &gui::IoTestButton::measured);
        button->click();
        QVERIFY(measured.wait(5000));
        // After the verdict the button is back at its first text, ready for a new test of two
        // presses.
        QCOMPARE(button->text(), QString("I/O test"));
        const auto verdict = test::logLines(*form, "Test passed successfully");
        QCOMPARE(verdict.size(), 1);
        // Green like the test's first line, not black like its instructions.
        QCOMPARE(verdict[0], test::logLines(*form, "I/O test:")[0]);
        QVERIFY(verdict[0] != test::logLines(*form, "Press the <Start test> button")[0]);
        // A line about an input would mean that the shorted inputs 4 to 6 had been looked at.
        QVERIFY(!test::logText(*form).contains("Input"));
    }

    void theViewerOpensAndSavesCsv() {
        app::setLanguage(app::Language::English);
        sim::EventLog log;
        sim::fillSampleEventLog(log, 0xF0, "DOZE-1.31");
        const eventlog::EventLogFormat format{true, true, false};
        QTemporaryDir dir;
        // Builds paths inside the temporary folder, which is deleted with everything in it when
        // `dir` goes out of scope.
        auto file = [&](const char* name) { return (dir.path() + "/" + name).toStdString(); };
        const std::string csv = file("log.csv");
        QVERIFY(
            platform::writeFileAtomically(csv, eventlog::writeEventLogCsv(log.entries(), format)));

        gui::EventLogViewer viewer;
        QStringList warnings;
        // Warnings are collected instead of shown, so that the rejected file below can be checked
        // by its text.
        viewer.showWarning = [&](const QString&, const QString& text) { warnings << text; };
        QVERIFY(viewer.openCsv(QString::fromStdString(csv)));
        QCOMPARE(viewer.model().rowCount(), 19);
        QCOMPARE(viewer.windowTitle(), QString("Event log - log.csv"));
        // The total matches the five fuellings: 55.000 + 40.260 + 23.400 + 12.345 + 8.000 =
        // 139.005.
        QVERIFY(viewer.ui.lbSummary->text().contains("fuellings: 5, dispensed: 139.005 L"));

        const std::string again = file("again.csv");
        QVERIFY(viewer.saveCsv(QString::fromStdString(again)));
        // With no filter set, opening and saving has to reproduce the file byte for byte, so
        // nothing is lost or reformatted in between.
        QCOMPARE(fileBytes(again), fileBytes(csv));

        // A filter shows two fuellings of one driver: those two are what is saved.
        viewer.ui.cbKind->setCurrentIndex(1);
        viewer.ui.edCard->setText("9147392");
        QCOMPARE(viewer.filter().rowCount(), 2);
        const std::string shown = file("shown.csv");
        QVERIFY(viewer.saveCsv(QString::fromStdString(shown)));
        std::string error;
        const auto saved = eventlog::readEventLogCsv(fileBytes(shown), error);
        QVERIFY2(saved, error.c_str());
        QCOMPARE(saved->entries.size(), std::size_t{2});
        // The filter text is compared here with the stored number, which shows that the right two
        // records were saved and not just two.
        for (const auto& e : saved->entries) QCOMPARE(e.record.driverId, std::uint64_t{9147392});
        viewer.ui.cbKind->setCurrentIndex(0);
        viewer.ui.edCard->clear();

        const std::string notALog = file("cards.csv");
        // A valid CSV header, but without the column "entry"; the file has to be refused for its
        // columns, not for being unreadable.
        QVERIFY(platform::writeFileAtomically(notALog, "Status;Type;Name\r\n"));
        QVERIFY(!viewer.openCsv(QString::fromStdString(notALog)));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains("is not an event log: No column entry"));
        // The model is counted, not the filter, so this covers the whole log: a failed open must
        // not clear or partly replace it.
        QCOMPARE(viewer.model().rowCount(), 19);  // what was shown stays
    }

    // The title depends on the filter: the plain one when all records are shown, the one with the
    // counts when only some are. %1 is filled in with the path that was saved to.
    void theSaveDialogSaysWhatIsSaved_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("some");
        QTest::addColumn<QString>("saved");
        QTest::newRow("ru") << int(app::Language::Russian) << "Сохранить журнал"
                            << "Сохранить показанные записи (2 из 19)"
                            << "Сохранено в %1, записей - 2";
        QTest::newRow("en") << int(app::Language::English) << "Save log"
                            << "Save the records shown (2 of 19)"
                            << "Saved to %1, records: 2";
    }

    void theSaveDialogSaysWhatIsSaved() {
        QFETCH(int, language);
        QFETCH(QString, all);
        QFETCH(QString, some);
        QFETCH(QString, saved);
        app::setLanguage(static_cast<app::Language>(language));
        sim::EventLog log;
        sim::fillSampleEventLog(log, 0xF0, "DOZE-1.31");
        gui::EventLogViewer viewer;
        // The log is handed over directly, with no file behind it, so the only file that can
        // appear in the folder is the one saved by the button.
        viewer.showLog({log.entries(), {true, true, false}}, "LogList.txt");
        QTemporaryDir dir;
        const QString path = dir.path() + "/shown.csv";
        QStringList titles;
        QString answer;
        // `answer` is captured by reference, so each click returns its value at that moment: empty
        // for a cancelled dialog, later the path.
        viewer.askSavePath = [&](const QString& title, const QString&) {
            titles << title;
            return answer;
        };
        viewer.ui.btSaveCsv->click();  // cancelled
        // Cancelling may neither write a file nor claim that one was saved.
        QVERIFY(!QFile::exists(path));
        QVERIFY(viewer.ui.lbSaved->text().isEmpty());

        viewer.ui.cbKind->setCurrentIndex(1);
        viewer.ui.edCard->setText("9147392");
        answer = path;
        viewer.ui.btSaveCsv->click();
        // The first title comes from the cancelled click with no filter set, the second from the
        // click with 2 of 19 rows shown.
        QCOMPARE(titles, (QStringList{all, some}));
        QVERIFY(QFile::exists(path));
        // The label shows the path with the platform's own separators, so the expected text is
        // converted in the same way.
        QCOMPARE(viewer.ui.lbSaved->text(), saved.arg(QDir::toNativeSeparators(path)));

        // Nothing shown, nothing to save.
        viewer.ui.edCard->setText("no such card");
        // The filter matches no row, and the button is disabled at once, so an empty file cannot
        // be saved from here.
        QVERIFY(!viewer.ui.btSaveCsv->isEnabled());
    }
};

// Creates the application object and runs the slots of the class, once per data row where a _data
// slot exists. The .moc include has to follow the class it describes.
QTEST_MAIN(EventLogWindowTest)
#include "EventLogWindowTest.moc"
