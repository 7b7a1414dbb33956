/*
 * Backs up, restores and compares the connected device. Each click checks that a device is
 * connected and idle, asks for a folder, collects what it needs from the window and passes two
 * functions to runOperation. The first works on the DeviceSession, marks the link busy while it
 * talks to the device and returns a plain result struct. The second takes that struct, writes the
 * outcome to the log panel and emits the signal for the operation. Restore and comparison both
 * find their backup through loadFor and report an unusable one through the struct's error text,
 * which the second function tests before anything else.
 */
#include "gui/services/FleetMenu.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/app/Language.h"
#include "core/fleet/DeviceReading.h"
#include "core/platform/LineSettings.h"
#include "core/platform/Paths.h"
#include "gui/app/DeviceController.h"
#include "gui/app/SessionProgress.h"
#include "gui/app/TForm1.h"
#include "gui/services/ProtectionController.h"
#include "gui/widgets/ScreenFit.h"
#include "zr/Version.h"

namespace zr::gui {

namespace fs = std::filesystem;

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

QString shownPath(const fs::path& path) {
    // The path goes through UTF-8, not path.string(), so that Cyrillic folder names survive on
    // Windows whatever the code page. The separators are changed for display.
    return QDir::toNativeSeparators(QString::fromStdString(platform::utf8Of(path)));
}

// An empty list gives an empty string, and no comma follows the last name.
QString joinedParts(const std::vector<fleet::Part>& parts) {
    QStringList names;
    for (const fleet::Part p : parts) names << QString::fromStdString(fleet::partText(p));
    return names.join(", ");
}

// The connected device as the session identified it.
fleet::IdentifiedDevice sessionDevice(session::DeviceSession& s) {
    fleet::IdentifiedDevice d;
    d.identity = s.identity();
    d.features = s.features();
    // A serial of zero counts as not read, so the fleet code gets this flag instead of having to
    // interpret the number itself.
    d.serialRead = d.identity.serial != 0;
    d.versionRead = s.versionRead();
    return d;
}

// The link is held for the operation: polls wait, and the window's other long operations
// see the device busy.
class HeldLink {
  public:
    // Taken inside the device job and released by the destructor, so every return from the job
    // frees the link. The destructor sets linkIdle to true whatever it was before, so two of these
    // must not overlap: the inner one would free the link while the outer one still needs it.
    explicit HeldLink(link::LinkState& state) : state_(state) { state_.linkIdle = false; }
    ~HeldLink() { state_.linkIdle = true; }

  private:
    link::LinkState& state_;
};

// The backup a restore or a comparison works from, found for the device and checked.
std::optional<fleet::LoadedBackup> loadFor(const fs::path& chosenFolder,
                                           const link::DeviceIdentity& device, std::string& error) {
    // The user may pick a folder that holds the backup rather than the backup itself, so the
    // search needs the device's identity. That is why the jobs call this only after they have the
    // session's identity.
    const auto folder = fleet::backupFolderFor(chosenFolder, device);
    if (!folder) {
        error = app::tr2("В папке нет копии этого прибора: ", "No backup of this device in ") +
                platform::utf8Of(chosenFolder);
        return std::nullopt;
    }
    // A folder that loads can still be rejected: unfinishedBackup returns a text when the backup
    // is not finished, and that text becomes the error. The caller gets a backup only when both
    // checks pass.
    auto backup = fleet::loadBackup(*folder, error);
    if (backup)
        if (auto unfinished = fleet::unfinishedBackup(*backup)) {
            error = *unfinished;
            return std::nullopt;
        }
    return backup;
}

// Carries the result of a restore from the job to the window. When error is set, nothing was
// written and report keeps its default values, so error has to be tested before report is read.
struct RestoreDone {
    fs::path folder;
    std::string error;  // the backup could not be used
    fleet::WriteReport report;
};

// The comparison's result. With error set the comparison did not take place, and the empty
// differences must not be taken for a match.
struct CompareDone {
    fs::path folder;
    std::string error;
    fleet::ContentDifferences differences;
    // Parts the device did not give. They are kept apart from the differences because a part that
    // was not read says nothing about whether it matches.
    std::vector<fleet::Part> notRead;
};

}  // namespace

DifferencesWindow::DifferencesWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("DifferencesWindow");
    setWindowTitle(chosen("Сравнение с копией", "Comparison with a backup"));
    auto* layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName("lbSummary");
    summary->setWordWrap(true);
    layout->addWidget(summary);
    table = new QTableWidget(0, 3, this);
    table->setObjectName("tvDifferences");
    table->setHorizontalHeaderLabels({chosen("Параметр", "Item"),
                                      chosen("В копии", "In the backup"),
                                      chosen("В приборе", "In the device")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // The item by its text; the two values share the rest.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(chosen("Закрыть", "Close"));
    // Close has the reject role, so the button arrives here as rejected. Rejecting only hides the
    // dialog, which lets the next comparison fill the same window again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}

// Fills the window anew on each call. The row count is set first, so going from five differences
// to two drops the last three rows, and the table deletes the items that setItem replaces.
void DifferencesWindow::show(const fleet::ContentDifferences& d, const QString& backupFolder) {
    const auto rows = fleet::differenceRows(d);
    table->setRowCount(static_cast<int>(rows.size()));
    // Stands in for an empty value, so a row whose item exists on one side only reads as, for
    // example, "none" against the device's value instead of showing a blank cell.
    const QString none = chosen("нет", "none");
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& r = rows[static_cast<std::size_t>(i)];
        table->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(r.what)));
        table->setItem(i, 1,
                       new QTableWidgetItem(r.a.empty() ? none : QString::fromStdString(r.a)));
        table->setItem(i, 2,
                       new QTableWidgetItem(r.b.empty() ? none : QString::fromStdString(r.b)));
    }
    QString text = d.equal()
                       ? chosen("Прибор совпадает с копией %1", "The device matches the backup %1")
                             .arg(backupFolder)
                       : chosen("Отличий от копии %1: %2", "Differences from the backup %1: %2")
                             .arg(backupFolder)
                             .arg(d.count());
    // Parts left out of the comparison are named on a second line, since the first line speaks
    // only for the parts that were compared.
    if (!d.notCompared.empty())
        text += "\n" + chosen("Не сравнивались: ", "Not compared: ") + joinedParts(d.notCompared);
    summary->setText(text);
    keepOnScreen(this, parentWidget());
    // The class's own show with two arguments hides the inherited one, so the base call has to be
    // qualified. Raising and activating matter when the window is already open behind the main
    // one.
    QDialog::show();
    raise();
    activateWindow();
}

// The form is the parent and so owns this object. Its menu with Exit1 must exist by now, because
// the items are placed relative to that action.
FleetMenu::FleetMenu(TForm1& form) : QObject(&form), showWarning(errorBoxOver(&form)), form_(form) {
    setObjectName("FleetMenu");
    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(&form_, title, start);
    };
    askYesNo = [this](const QString& question) {
        return QMessageBox::question(&form_, chosen("Восстановление", "Restore"), question) ==
               QMessageBox::Yes;
    };
    backupAction = new QAction(chosen("Сохранить копию прибора...", "Back up the device..."), this);
    backupAction->setObjectName("miBackup");
    restoreAction =
        new QAction(chosen("Восстановить из копии...", "Restore from a backup..."), this);
    restoreAction->setObjectName("miRestore");
    compareAction = new QAction(chosen("Сравнить с копией...", "Compare with a backup..."), this);
    compareAction->setObjectName("miCompare");
    // Above the separator before Exit: the device's items of the File menu end here.
    for (QObject* o : form.menu.Exit1->associatedObjects()) {
        // An action can be attached to toolbars and other widgets as well as menus. Only the first
        // menu found gets the items, and the loop stops there.
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu) continue;
        const auto actions = menu->actions();
        // If Exit is at index 5 and a separator at index 4, the items go before index 4 and the
        // separator keeps dividing them from Exit. Without a separator there, or with Exit at
        // index 0, they go directly before Exit.
        const qsizetype exit = actions.indexOf(form.menu.Exit1);
        QAction* before =
            exit > 0 && actions[exit - 1]->isSeparator() ? actions[exit - 1] : form.menu.Exit1;
        menu->insertActions(before, {backupAction, restoreAction, compareAction});
        break;
    }
    connect(backupAction, &QAction::triggered, this, &FleetMenu::backupClick);
    connect(restoreAction, &QAction::triggered, this, &FleetMenu::restoreClick);
    connect(compareAction, &QAction::triggered, this, &FleetMenu::compareClick);
    lastFolder_ = shownPath(form.programFolder());
}

// Tells the user in the log why an operation cannot start. A missing controller is treated like a
// disconnected device, and that test comes first because the state is read through the controller.
bool FleetMenu::ready() {
    DeviceController* c = form_.device();
    if (!c || !c->state().deviceConnected) {
        form_.log().error(app::tr2("Прибор не подключен", "Device is not connected"));
        return false;
    }
    if (!c->state().linkIdle) {
        form_.log().error(
            app::tr2("Прибор занят, повторите позже", "The device is busy, try again later"));
        return false;
    }
    return true;
}

// Readiness is tested before the dialog opens, so nobody picks a folder for an operation that
// cannot start. A cancelled dialog returns an empty string and leaves lastFolder_ as it was;
// otherwise the next dialog, of whichever operation, starts in the folder just chosen.
QString FleetMenu::folderForDevice(const QString& title) {
    if (!ready()) return {};
    const QString folder = chooseFolder(title, lastFolder_);
    if (!folder.isEmpty()) lastFolder_ = folder;
    return folder;
}

void FleetMenu::showResult(const QString& text, int colour) {
    // Whole: the lines name folders by their full paths.
    form_.ColorLog(text, colour);
}

void FleetMenu::backupClick() {
    const QString root =
        folderForDevice(chosen("Папка для копии прибора", "Folder for the device's backup"));
    if (root.isEmpty()) return;
    fleet::BackupInput in;
    in.root = platform::pathFromUtf8(root.toStdString());
    in.program = std::string("zrconf ") + kVersionText;
    // The password context reads a widget, so it is taken here in the window and travels into the
    // job by copy. The session's own values are added inside the job, which is why that lambda is
    // mutable.
    in.password = form_.protectionController->passwordContext();
    showResult(chosen("Сохранение копии прибора...", "Backing up the device..."), app::kLogInfo);
    form_.device()->runOperation<fleet::BackupResult>(
        this,
        [in](session::DeviceSession& s, app::Log& log) mutable {
            // Declared before the progress object, so it is destroyed after it: the link becomes
            // idle only once the progress reporting has ended.
            HeldLink held(s.state());
            in.speedIndex = s.speedIndex();
            in.port = s.port().name();
            in.address = s.link().address();
            in.baud = platform::speedFromIndex(s.speedIndex());
            in.frameFormat = platform::frameFormatName(platform::formatFromIndex(s.formatIndex()));
            // passwordContext leaves this field alone, because only the session knows whether the
            // device supports protection.
            in.password.protectionSupported = s.state().protectionSupported;
            SessionProgress progress(s.events(), s.state());
            return fleet::backUpDevice(s.link(), s.clock(), log, progress, sessionDevice(s), in);
        },
        [this](fleet::BackupResult r) {
            // Three endings: a complete backup, a folder that lacks some parts, and no folder at
            // all. Only the last one shows the error text; the second names the folder and the
            // missing parts, so the user knows what is on disk.
            if (r.complete) {
                showResult(
                    chosen("Копия сохранена в %1", "Backup saved in %1").arg(shownPath(r.folder)),
                    app::kLogSuccess);
            } else if (!r.folder.empty()) {
                // The placeholders are matched by number, not by position: the folder is %1 and
                // the parts are %2, although the parts are printed first.
                showResult(chosen("Копия не полная (нет: %2): %1",
                                  "The backup is incomplete (missing: %2): %1")
                               .arg(shownPath(r.folder), joinedParts(r.missing)),
                           app::kLogError);
            } else {
                showResult(chosen("Копия не сохранена: %1", "The backup was not saved: %1")
                               .arg(QString::fromStdString(r.error)),
                           app::kLogError);
            }
            emit backedUp(r.complete);
        });
}

void FleetMenu::restoreClick() {
    const QString folder =
        folderForDevice(chosen("Копия для записи в прибор", "Backup to write to the device"));
    if (folder.isEmpty()) return;
    // Asked before any job is started, so a refusal leaves the device untouched. It also ends
    // without the restored signal, as a cancelled folder dialog does.
    if (!askYesNo(chosen("Записать в прибор настройки, идентификатор и список карт из копии "
                         "%1? Адрес, скорость и формат прибора сохранятся.",
                         "Write the settings, identifier and card list of the backup %1 to "
                         "the device? The device keeps its address, speed and format.")
                      .arg(folder)))
        return;
    fleet::WriteInput in;
    in.password = form_.protectionController->passwordContext();
    const fs::path chosenFolder = platform::pathFromUtf8(folder.toStdString());
    showResult(chosen("Восстановление из копии...", "Restoring from the backup..."), app::kLogInfo);
    form_.device()->runOperation<RestoreDone>(
        this,
        [in, chosenFolder](session::DeviceSession& s, app::Log& log) mutable {
            RestoreDone done;
            const fleet::IdentifiedDevice device = sessionDevice(s);
            // Finding and checking the backup comes before the first write, so a wrong or
            // unfinished folder ends the job with the device unchanged.
            const auto backup = loadFor(chosenFolder, device.identity, done.error);
            if (!backup) return done;
            done.folder = backup->folder;
            // A backup that loaded well may still be unfit for restoring. The folder is already
            // stored at this point, but the error text decides what the window reports.
            if (const auto blocker = fleet::restoreBlocker(*backup)) {
                done.error = *blocker;
                return done;
            }
            HeldLink held(s.state());
            in.speedIndex = s.speedIndex();
            in.password.protectionSupported = s.state().protectionSupported;
            SessionProgress progress(s.events(), s.state());
            done.report = fleet::writeAndVerify(s.link(), s.clock(), log, progress, device,
                                                fleet::sourceOfBackup(*backup), in);
            return done;
        },
        [this](RestoreDone r) {
            using fleet::WriteOutcome;
            // With an error the report was never filled, so its outcome means nothing. Failed is
            // used instead, and the restored signal then carries a true result.
            const WriteOutcome outcome = r.error.empty() ? r.report.outcome : WriteOutcome::Failed;
            const QString from = shownPath(r.folder);
            if (!r.error.empty()) {
                showResult(chosen("Копия не записана: %1", "The backup was not written: %1")
                               .arg(QString::fromStdString(r.error)),
                           app::kLogError);
            } else if (outcome == WriteOutcome::Verified) {
                showResult(chosen("Копия %1 записана и проверена: %2",
                                  "The backup %1 was written and verified: %2")
                               .arg(from, joinedParts(r.report.written)),
                           app::kLogSuccess);
            } else if (outcome == WriteOutcome::Unchanged) {
                showResult(chosen("Прибор уже совпадает с копией %1",
                                  "The device already matches the backup %1")
                               .arg(from),
                           app::kLogSuccess);
            } else if (outcome == WriteOutcome::Differs) {
                showResult(chosen("Копия %1 записана, но прибор сохранил не всё:",
                                  "The backup %1 was written, but the device did not keep it all:")
                               .arg(from),
                           app::kLogError);
                // Each remaining difference gets a line of its own, indented under the heading
                // above.
                for (const auto& line : fleet::differenceLines(r.report.remaining))
                    showResult("  " + QString::fromStdString(line), app::kLogError);
            } else {
                showResult(QString::fromStdString(fleet::outcomeText(outcome)) + ": " +
                               QString::fromStdString(r.report.message),
                           app::kLogError);
            }
            // What the window shows was read before the restore: the device is read anew.
            if (!r.report.written.empty()) form_.deviceTreeChanged();
            // Emitted last, after the report lines and the request to read the device again, so a
            // listener finds both already done.
            emit restored(outcome);
        });
}

void FleetMenu::compareClick() {
    const QString folder = folderForDevice(
        chosen("Копия для сравнения с прибором", "Backup to compare with the device"));
    if (folder.isEmpty()) return;
    const fs::path chosenFolder = platform::pathFromUtf8(folder.toStdString());
    showResult(chosen("Сравнение с копией...", "Comparing with the backup..."), app::kLogInfo);
    form_.device()->runOperation<CompareDone>(
        this,
        [chosenFolder](session::DeviceSession& s, app::Log& log) {
            CompareDone done;
            const fleet::IdentifiedDevice device = sessionDevice(s);
            const auto backup = loadFor(chosenFolder, device.identity, done.error);
            if (!backup) return done;
            done.folder = backup->folder;
            HeldLink held(s.state());
            SessionProgress progress(s.events(), s.state());
            fleet::ReadContentsInput in;
            in.speedIndex = s.speedIndex();
            // The card list is read only when the backup has one. For a backup of settings alone
            // there would be nothing to compare it with.
            in.cards = backup->has(fleet::Part::Cards);
            auto read = fleet::readContents(s.link(), s.clock(), log, progress, device, in);
            done.notRead = read.notRead;
            done.differences = fleet::compareContents(backup->contents, read.contents);
            return done;
        },
        [this](CompareDone r) {
            if (!r.error.empty()) {
                showResult(chosen("Сравнение не выполнено: %1", "Cannot compare: %1")
                               .arg(QString::fromStdString(r.error)),
                           app::kLogError);
                // False covers a comparison that could not run as well as one that found
                // differences. The differences window is left as it was.
                emit compared(false);
                return;
            }
            if (!r.notRead.empty())
                showResult(chosen("Не считано из прибора: %1", "Not read from the device: %1")
                               .arg(joinedParts(r.notRead)),
                           app::kLogError);
            // A match needs both conditions. If the compared parts show no differences but one
            // part is in notRead, equal is false, the line takes the error colour and
            // compared(false) is emitted.
            const bool equal = r.differences.equal() && r.notRead.empty();
            showResult(
                equal ? chosen("Прибор совпадает с копией %1", "The device matches the backup %1")
                            .arg(shownPath(r.folder))
                      : chosen("Отличий от копии %1: %2", "Differences from the backup %1: %2")
                            .arg(shownPath(r.folder))
                            .arg(r.differences.count()),
                equal ? app::kLogSuccess : app::kLogError);
            // Created at the first comparison and reused afterwards. The form owns it, and the
            // QPointer turns null if it is deleted, so a new one is then made here.
            if (!differences_) differences_ = new DifferencesWindow(&form_);
            differences_->show(r.differences, shownPath(r.folder));
            emit compared(equal);
        });
}

}  // namespace zr::gui
