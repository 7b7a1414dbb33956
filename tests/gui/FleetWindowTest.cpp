// The File menu's backup items with a simulated device behind the window: back up, change
// the device, compare (a table of what differs), restore (written, read back, the window
// reads the device anew), compare again (nothing differs); a device that keeps part of a
// write; a backup of another device or none; the cable pulled during a backup.
// ZR_GUI_SHOTS=DIR keeps pictures of the menu and the differences in both languages.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

#include "SimulatedDevice.h"
#include "core/config/ConfigFields.h"
#include "core/config/UserString.h"
#include "core/fleet/Backup.h"
#include "core/fleet/BackupManifest.h"
#include "core/platform/AtomicFile.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/FleetMenu.h"
#include "gui/widgets/Panel.h"

using namespace zr;
using test::SimulatedDevice;

// Lets a QVariant hold the enum, so choose() can hand back the argument of restored and the tests
// can read it with value<fleet::WriteOutcome>().
Q_DECLARE_METATYPE(zr::fleet::WriteOutcome)

namespace {

// Serves both as the folder dialog's answer and as the path expected in the log, so the two agree
// on separators.
QString pathText(const std::filesystem::path& p) {
    return QDir::toNativeSeparators(QString::fromStdString(p.string()));
}

// The window on the simulated device, connected, with the folder dialog answering `folder` and the
// restore question answered yes (counted in `asked`).
std::unique_ptr<gui::TForm1> openConnected(const test::GuiHome& home, app::Language language,
                                           const QString& folder, QStringList& asked) {
    app::setLanguage(language);
    auto form = test::openDeviceWindow(home, language);
    test::ConnectionWatch connected(*form);
    // The caller gets null when the window never connects, so each test checks the form before it
    // touches fleetMenu.
    if (!connected.wait()) return nullptr;
    gui::FleetMenu& menu = *form->fleetMenu;
    // The folder is captured by value because the function stays in the menu after this call
    // returns. The list of questions is captured by reference, so the caller has to declare it
    // before the form and keep it alive as long.
    menu.chooseFolder = [folder](const QString&, const QString&) { return folder; };
    menu.askYesNo = [&asked](const QString& question) {
        asked << question;
        return true;
    };
    menu.showWarning = [](const QString&, const QString&) {};
    return form;
}

// Chooses the menu item as the user does and waits for its report.
template <typename Signal>
QList<QVariant> choose(QAction* item, gui::FleetMenu& menu, Signal signal, int timeoutMs = 20000) {
    // The spy exists before the trigger so that no report is missed. wait() succeeds only for a
    // signal that arrives while it waits, so the item has to report after trigger() has returned.
    // On a timeout the list is empty, which is why callers read it with value(0) rather than by
    // index.
    QSignalSpy spy(&menu, signal);
    item->trigger();
    if (!spy.wait(timeoutMs)) return {};
    return spy.takeFirst();
}

QStringList column(const QTableWidget& table, int column) {
    QStringList texts;
    // Needs an item in every cell of the column, since item() returns null for a cell without one.
    for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
    return texts;
}

// Makes exactly two differences, one field of the configuration block and the identifier's
// registers, which is why the comparison later has two rows. It writes into the simulated memory
// directly, not through the window.
void changeDevice(SimulatedDevice& sim, const char* assignment, const std::string& identifier) {
    auto block = sim.block();
    std::string error;
    // A failed check here returns from this helper only. It marks the test as failed, but the
    // calling test goes on.
    QVERIFY2(config::setConfigField(block, assignment, error), error.c_str());
    sim.setBlock(block);
    sim.device.withMemory([&](sim::RegisterMemory& m) {
        // The zeros clear whatever followed a longer old identifier: "Changed" fills 7 bytes and
        // the other 57 stay 0. The copy has no bound of its own, so the identifier may be at most
        // 64 bytes long.
        std::vector<std::uint8_t> bytes(64, 0);
        std::copy(identifier.begin(), identifier.end(), bytes.begin());
        m.setBytes(config::kRegUserString, bytes);
    });
}

}  // namespace

class FleetWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GuiHome> home_;

  private slots:
    // Runs before each data row too, so the "ru" and "en" rows do not share a folder or settings.
    void init() {
        qRegisterMetaType<fleet::WriteOutcome>();
        home_ = std::make_unique<test::GuiHome>();
    }
    // QtTest calls this after a failed test as well. The window and the simulated device are
    // locals of the test function, so they are gone before the home folder is removed. The
    // environment and the language belong to the whole process and would otherwise carry over into
    // the next test.
    void cleanup() {
        home_.reset();
        qunsetenv("ZRCONF_EXTRA_PORTS");
        app::setLanguage(app::Language::Russian);
    }

    void backupChangeCompareRestoreCompare_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("inBackup");
        // "saved" is a pattern whose %1 takes the backup's path; "item" is the caption of the
        // identifier's row and "inBackup" the heading of the table's column 1.
        QTest::newRow("ru") << int(app::Language::Russian) << "Копия сохранена в %1"
                            << "Идентификатор устройства"
                            << "В копии";
        QTest::newRow("en") << int(app::Language::English) << "Backup saved in %1"
                            << "Device identifier"
                            << "In the backup";
    }
    void backupChangeCompareRestoreCompare() {
        QFETCH(int, language);
        QFETCH(QString, saved);
        QFETCH(QString, item);
        QFETCH(QString, inBackup);
        // The number given here comes back as the first part of the backup folder's name,
        // "53-00123456" below.
        SimulatedDevice sim(53);
        const auto root = home_->path() / "backups";
        std::filesystem::create_directories(root);
        QStringList asked;
        auto form =
            openConnected(*home_, static_cast<app::Language>(language), pathText(root), asked);
        QVERIFY(form);
        gui::FleetMenu& menu = *form->fleetMenu;

        const auto backedUp = choose(menu.backupAction, menu, &gui::FleetMenu::backedUp);
        QCOMPARE(backedUp.value(0).toBool(), true);
        const auto folder = root / "53-00123456";
        QCOMPARE(test::logLines(*form, saved.arg(pathText(folder))).size(), 1);
        std::string text, error;
        QVERIFY(platform::readWholeFile(folder / fleet::kManifestFileName, text));
        const auto manifest = fleet::readManifest(text, error);
        QVERIFY2(manifest, error.c_str());
        QVERIFY(manifest->complete);
        QVERIFY(manifest->program.starts_with("zrconf "));
        QCOMPARE(manifest->baud, 115200);
        QCOMPARE(QString::fromStdString(manifest->port),
                 QString::fromStdString(sim.endpoint->path()));
        // isHidden() asks for the bar's own state, so the check does not depend on whether its
        // parents are shown.
        QVERIFY(form->port.ProgressBar1->isHidden());

        // Taken before the change, to be compared with the block after the restore.
        const auto original = sim.block();
        changeDevice(sim, "DevMode=1", "Changed");
        // The root of the backups is enough: the device's folder is found by its serial.
        const auto differ = choose(menu.compareAction, menu, &gui::FleetMenu::compared);
        // compared carries true only when nothing differs, so false is the expected answer after
        // the change.
        QCOMPARE(differ.value(0).toBool(), false);
        gui::DifferencesWindow* window = menu.differencesWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->table->horizontalHeaderItem(1)->text(), inBackup);
        // One row for each change made by changeDevice: the DevMode field first, then the
        // identifier in row 1. Column 1 holds the backup's value and column 2 the device's,
        // "Changed".
        QCOMPARE(window->table->rowCount(), 2);
        QCOMPARE(column(*window->table, 0)[1], item);
        QCOMPARE(column(*window->table, 1)[1], QString("\"\""));
        QCOMPARE(column(*window->table, 2)[1], QString("\"Changed\""));

        const QString shots = qEnvironmentVariable("ZR_GUI_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QTest::qWait(200);
            QVERIFY(window->grab().save(
                QString("%1/Differences-%2.png").arg(shots, QTest::currentDataTag())));
            // The menu is reached through the action it contains. popup() returns at once, where
            // exec() would block the test until the menu closed.
            for (QObject* o : menu.backupAction->associatedObjects()) {
                if (auto* m = qobject_cast<QMenu*>(o)) {
                    m->popup(form->mapToGlobal(QPoint(0, 0)));
                    QTest::qWait(100);
                    QVERIFY(m->grab().save(
                        QString("%1/FileMenu-backup-%2.png").arg(shots, QTest::currentDataTag())));
                    m->hide();
                }
            }
        }

        // Has to be in place before the restore starts, because the window reads the device again
        // as a result of it and a later watch could miss that.
        test::ConnectionWatch readAgain(*form);
        const auto restored = choose(menu.restoreAction, menu, &gui::FleetMenu::restored);
        QCOMPARE(restored.value(0).value<fleet::WriteOutcome>(), fleet::WriteOutcome::Verified);
        // Only the restore asks; the backup and the comparison before it added no question.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(sim.block(), original);
        // The window shows the device as restored.
        QVERIFY(readAgain.wait(10000));
        const auto same = choose(menu.compareAction, menu, &gui::FleetMenu::compared);
        QCOMPARE(same.value(0).toBool(), true);
        // The pointer dates from the first comparison, so this also relies on the menu refilling
        // that window instead of making a new one.
        QCOMPARE(window->table->rowCount(), 0);
    }

    void aWriteTheDeviceKeptOnlyInPartIsNamed() {
        SimulatedDevice sim(53);
        const auto root = home_->path() / "b";
        std::filesystem::create_directories(root);
        QStringList asked;
        auto form = openConnected(*home_, app::Language::English, pathText(root), asked);
        QVERIFY(form);
        gui::FleetMenu& menu = *form->fleetMenu;
        QCOMPARE(choose(menu.backupAction, menu, &gui::FleetMenu::backedUp).value(0).toBool(),
                 true);
        changeDevice(sim, "DevMode=1", "Changed");
        // Set after the backup, so only the restore meets it. The device passes over writes to 32
        // registers starting at the identifier, which therefore stays "Changed". The outcome is
        // Differs, not Failed, because the write went through and the reading back found the
        // difference.
        sim.device.faults().ignoreWritesFirst = config::kRegUserString;
        sim.device.faults().ignoreWritesCount = 32;
        const auto r = choose(menu.restoreAction, menu, &gui::FleetMenu::restored);
        QCOMPARE(r.value(0).value<fleet::WriteOutcome>(), fleet::WriteOutcome::Differs);
        const QString log = test::logText(*form);
        QVERIFY2(log.contains("was written, but the device did not keep it all:"), qPrintable(log));
        // The backup's value stands left of the arrow, what the device still holds right of it.
        QCOMPARE(test::logLines(*form, "  Device identifier: \"\" -> \"Changed\"").size(), 1);
    }

    // One window goes through all the cases, and their order matters: the folder has to stay empty
    // until the backup that breaks off, and the device falls silent last because the window loses
    // it then.
    void refusalsAndFailuresAreTold() {
        SimulatedDevice sim(63);
        const auto empty = home_->path() / "empty";
        std::filesystem::create_directories(empty);
        QStringList asked;
        auto form = openConnected(*home_, app::Language::English, pathText(empty), asked);
        QVERIFY(form);
        gui::FleetMenu& menu = *form->fleetMenu;

        // A folder without a backup of this device.
        QCOMPARE(choose(menu.compareAction, menu, &gui::FleetMenu::compared).value(0).toBool(),
                 false);
        QCOMPARE(test::logLines(*form, "Cannot compare: No backup of this device in " +
                                           QString::fromStdString(empty.string()))
                     .size(),
                 1);
        QVERIFY(!menu.differencesWindow());
        const auto notRestored = choose(menu.restoreAction, menu, &gui::FleetMenu::restored);
        QCOMPARE(notRestored.value(0).value<fleet::WriteOutcome>(), fleet::WriteOutcome::Failed);

        // The dialog cancelled, the question answered no: nothing runs, nothing is written.
        const auto before = sim.block();
        menu.chooseFolder = [](const QString&, const QString&) { return QString(); };
        // Triggered directly, since choose() would wait its full timeout for a report that is not
        // expected. settle() below gives anything started by mistake time to show itself.
        menu.backupAction->trigger();
        menu.askYesNo = [](const QString&) { return false; };
        // The folder is answered again, so that the restore gets as far as the question; the
        // backup further down uses this answer too.
        menu.chooseFolder = [&](const QString&, const QString&) { return pathText(empty); };
        menu.restoreAction->trigger();
        QVERIFY(test::settle(*form));
        QVERIFY(std::filesystem::is_empty(empty));
        QCOMPARE(sim.block(), before);

        // The cable pulled during the backup: its folder says incomplete, never complete.
        sim.device.faults().dropAfter = 1;
        const auto r = choose(menu.backupAction, menu, &gui::FleetMenu::backedUp);
        QCOMPARE(r.value(0).toBool(), false);
        QVERIFY(test::logText(*form).contains("The backup is incomplete (missing: "));
        std::string text, error;
        // A backup that breaks off still leaves its folder and a readable manifest, and only the
        // complete flag marks it as unusable.
        QVERIFY(platform::readWholeFile(empty / "63-00123456" / fleet::kManifestFileName, text));
        QCOMPARE(fleet::readManifest(text, error)->complete, false);

        // No device: told, nothing asked.
        sim.device.faults().dropAfter = -1;
        sim.device.faults().silent = true;
        // The window needs time to notice the silence. Until the panel shows the dashes it may
        // still count the device as connected, and the comparison would take another path.
        QTRY_COMPARE_WITH_TIMEOUT(form->bar.Panel2->text(), QString("-----"), 10000);
        menu.compareAction->trigger();
        // Checked with no wait in between, so the message has to be written during trigger() and
        // be the last thing in the log.
        QVERIFY(test::logText(*form).endsWith("Device is not connected"));
    }
};

QTEST_MAIN(FleetWindowTest)
#include "FleetWindowTest.moc"
