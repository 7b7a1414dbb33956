/*
 * Takes the event log from the device to the viewer, across two threads. On the window thread
 * saveClick() copies the controls into the Inbox and raises a request; the handler set by
 * installHandler() serves it on the device thread, saves the log and its table, and posts the
 * result back to applyDownload(). That keeps it as the last download and offers the viewer.
 * Clearing the log goes its own way, through runOperation(). The Inbox is what both threads share,
 * under its mutex.
 */
#include "gui/services/EventLogControl.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

#include "core/app/Language.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConnectionGuard.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "gui/app/DeviceController.h"
#include "gui/app/OnWindowThread.h"
#include "gui/app/SessionProgress.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/logviewer/EventLogViewer.h"
#include "gui/services/ProtectionController.h"

namespace zr::gui {

using namespace eventlog;

namespace {
QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

// The download's lines reach the log panel whole and in order: they name files by their
// full paths, longer than the 127 characters other device lines are cut to.
class WholeLines final : public app::Log {
  public:
    explicit WholeLines(QPointer<QObject> control) : control_(std::move(control)) {}
    void write(const std::string& text, int colour) override {
        // The text is captured as a copy, because the caller's string may be gone by the time the
        // window thread runs this.
        onWindowThread(control_, [control = control_, text = QString::fromStdString(text), colour] {
            static_cast<EventLogControl*>(control.data())->showLine(text, colour);
        });
    }

  private:
    QPointer<QObject> control_;
};

// The last download as a table beside its text file, for the log viewer of a later run.
void keepTable(const SaveLogResult& r, const std::filesystem::path& folder, app::Log& log) {
    // An incomplete download is kept too. Any other outcome leaves the table of an earlier run
    // untouched.
    if (r.outcome != SaveLogOutcome::Saved && r.outcome != SaveLogOutcome::Incomplete) return;
    const std::filesystem::path file = folder / kEventLogTableFileName;
    std::string error;
    // A failure here is only logged: the text file has its own outcome in the result, which goes
    // on to the window unchanged.
    if (!platform::writeFileAtomically(file, writeEventLogCsv(r.read.entries, r.read.format),
                                       &error))
        log.error(app::tr2("Не удалось записать файл ", "Cannot write file ") +
                  platform::utf8Of(file) + ": " + error);
}
}  // namespace

// What the device thread takes from the window when the download is served: the
// controls as they stood when the menu item was chosen.
struct EventLogControl::Inbox {
    // Guards the three fields below: saveClick() writes them, the request handler reads them.
    std::mutex mutex;
    bool surnamesChecked = false;
    bool oldFormatChecked = false;
    std::filesystem::path folder;
};

EventLogControl::EventLogControl(TForm1& form, ProtectionController& protection, QObject* parent)
    : QObject(parent), form_(form), protection_(protection), inbox_(std::make_shared<Inbox>()) {
    setObjectName("EventLogControl");
    askToView = [this](const QString& question) {
        return QMessageBox::question(&form_, QString::fromUtf8(app::tr2("Журнал", "Log")),
                                     question) == QMessageBox::Yes;
    };
    connect(form.menu.miLog, &QAction::triggered, this, &EventLogControl::saveClick);
    connect(form.settingsPage->ui.btClearLog, &QPushButton::clicked, this,
            &EventLogControl::clearClick);
    addViewItem();
    // Without a device controller there is nothing to serve a request, and saveClick() refuses
    // before raising one.
    if (form.device()) installHandler();
}

EventLogControl::~EventLogControl() = default;

void EventLogControl::addViewItem() {
    QAction* save = form_.menu.miLog;
    miLogView_ = new QAction(chosen("Просмотр журнала...", "View log..."), this);
    miLogView_->setObjectName("miLogView");
    // Beside the download, and only where it is.
    const auto menus = save->associatedObjects();
    // An action can sit in widgets other than menus, so these are passed over; the first menu
    // found gets the item, once.
    for (QObject* o : menus) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu) continue;
        const auto actions = menu->actions();
        const qsizetype at = actions.indexOf(save);
        // Inserts before the action that follows the download. If the download is last, say at 4
        // of 5 actions, there is none, and a null position appends the item.
        menu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, miLogView_);
        break;
    }
    // The visibility is copied once now and then followed by the signal, which reports later
    // changes only.
    miLogView_->setVisible(save->isVisible());
    connect(save, &QAction::visibleChanged, miLogView_,
            [this, save] { miLogView_->setVisible(save->isVisible()); });
    connect(miLogView_, &QAction::triggered, this, [this] { openViewer(); });
}

void EventLogControl::installHandler() {
    DeviceController* c = form_.device();
    // The handler runs on the device thread and may outlive this object, so it captures a weak
    // pointer and a share of the inbox instead of `this`.
    const QPointer<QObject> self(this);
    const std::shared_ptr<Inbox> inbox = inbox_;
    c->setRequestHandler(link::WorkerRequest::ReadLog, [self, inbox](session::DeviceSession& s) {
        const link::DeviceIdentity& id = s.identity();
        // The request is dropped without a message for a device of another family.
        if (link::familyOf(id.typeCode) != link::Family::FuelController) return;
        ReadLogInput in;
        std::filesystem::path folder;
        {
            // Held only while the values are copied, so the window does not wait on the lock for
            // the length of a download.
            std::lock_guard lock(inbox->mutex);
            in.surnameMode = inbox->surnamesChecked;
            in.oldFormatChecked = inbox->oldFormatChecked;
            folder = inbox->folder;
        }
        in.typeCode = id.typeCode;
        in.firmwareVersion = id.firmwareVersion;
        // The checkbox alone is not enough: the connected device's type and firmware must support
        // surnames as well, otherwise the log is read without them.
        in.surnameMode =
            in.surnameMode &&
            cards::surnamesSupported(s.state().deviceConnected, id.typeCode, id.firmwareVersion);
        in.speedIndex = s.speedIndex();
        in.versionRead = s.versionRead();
        link::LinkState& state = s.state();
        // Marks the link busy until the table is written too; the Modbus script export refuses to
        // run while this is false.
        state.linkIdle = false;
        SessionProgress progress(s.events(), state);
        WholeLines log(self);
        SaveLogResult r = saveEventLog(s.link(), log, progress, in, folder / kEventLogFileName);
        keepTable(r, folder, log);
        state.linkIdle = true;
        // The result is moved away here, so keepTable() has to come before.
        onWindowThread(self, [self, r = std::move(r)] {
            static_cast<EventLogControl*>(self.data())->applyDownload(r);
        });
    });
}

void EventLogControl::saveClick() {
    DeviceController* c = form_.device();
    // Checked before the inbox is touched, so a refused click leaves no trace in it.
    if (!c || !c->state().linkUp) {
        form_.log().error(app::tr2("Прибор не подключен", "Device is not connected"));
        return;
    }
    {
        // The inner block releases the lock before the request is raised. The request comes last,
        // so that the handler finds the values of this click.
        std::lock_guard lock(inbox_->mutex);
        inbox_->surnamesChecked = form_.cardsPage->ui.cbWhithFamily->isChecked();
        inbox_->oldFormatChecked = form_.settingsPage->ui.cbOldVRFC->isChecked();
        inbox_->folder = form_.programFolder();
    }
    c->raise(link::WorkerRequest::ReadLog);
}

void EventLogControl::showLine(const QString& text, int colour) {
    form_.ColorLog(text, colour);
}

void EventLogControl::applyDownload(const SaveLogResult& r) {
    if (r.outcome == SaveLogOutcome::Saved || r.outcome == SaveLogOutcome::Incomplete) {
        // Only a download that brought a log replaces the last one; after a failure the viewer can
        // still show the earlier.
        last_ = {r.read.entries, r.read.format};
        haveLast_ = true;
        if (viewer_) viewer_->showLog(last_, QString::fromUtf8(kEventLogFileName));
    }
    // Sent for every outcome, and ahead of the question, which holds this method until it is
    // answered.
    emit downloaded(r);
    // A viewer already on screen has just been given the new log, so the question is asked only
    // when it is closed or not made yet, and only if there are records to show.
    if (!r.read.entries.empty() && !(viewer_ && viewer_->isVisible()) &&
        askToView(chosen("Журнал загружен. Открыть его в окне просмотра?",
                         "The log is downloaded. Open it in the log viewer?")))
        openViewer();
}

EventLogViewer* EventLogControl::viewer() const {
    return viewer_;
}

// The window is made at the first call and reused afterwards. Its first contents are loaded only
// then; later downloads reach it through applyDownload(), even while it is hidden.
EventLogViewer* EventLogControl::openViewer() {
    if (!viewer_) {
        viewer_ = new EventLogViewer(&form_);
        // The last download: of this run, else the table an earlier run kept.
        const std::filesystem::path kept = form_.programFolder() / kEventLogTableFileName;
        // With the error code given, a missing or unreadable path counts as no file instead of
        // throwing, and the viewer opens empty.
        std::error_code ec;
        if (haveLast_)
            viewer_->showLog(last_, QString::fromUtf8(kEventLogFileName));
        else if (std::filesystem::is_regular_file(kept, ec))
            viewer_->openCsv(QString::fromStdString(platform::utf8Of(kept)));
    }
    viewer_->show();
    // Brings forward a viewer that is already open behind other windows, where show() alone would
    // change nothing.
    viewer_->raise();
    viewer_->activateWindow();
    return viewer_;
}

void EventLogControl::clearClick() {
    DeviceController* c = form_.device();
    // A missing controller counts as not connected, and the && keeps it from being dereferenced.
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    // The context is taken here and captured by value, so the operation works on its own copy and
    // does not reach back into the controller.
    protection::PasswordContext password = protection_.passwordContext();
    c->runOperation<EraseLogResult>(
        this,
        [password](session::DeviceSession& s, app::Log& log) mutable {
            // Set from the session when the operation runs, as the state may have changed since
            // the click.
            password.protectionSupported = s.state().protectionSupported;
            return eraseEventLog(s.link(), s.clock(), log, password);
        },
        [this](EraseLogResult r) {
            // The protection controller gets the unlock result whatever became of the erasing,
            // before listeners hear of it.
            protection_.unlocked(r.unlock);
            emit erased(r);
        });
}

}  // namespace zr::gui
