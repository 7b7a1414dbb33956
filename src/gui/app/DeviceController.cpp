/*
 * Stands between the window's thread and the device session, whose work runs on a worker thread.
 * Calls from the window become jobs or requests that thread_ runs on the session. Reports come
 * back through Events and ScanForwarder, which queue them to the controller's thread, where they
 * are emitted as signals. Arguments are copied into the closures in both directions. Taking
 * tickets and stopping a search or scan act on the session directly and do not queue behind its
 * jobs.
 */
#include "gui/app/DeviceController.h"

#include <QMetaObject>

namespace zr::gui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QString cutLogLine(const QString& text) {
    constexpr int kMax = 127;
    if (text.size() <= kMax) return text;
    // Never split a surrogate pair.
    int cut = kMax;
    // A high surrogate at index 126 has its other half at index 127, outside the cut, so the line
    // then ends after 126 units.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}

// The session's reports, posted to the controller's thread in the order they come.
class DeviceController::Events final : public session::SessionEvents {
public:
    explicit Events(DeviceController* owner) : owner_(owner) {}

    // The text is converted before posting, because the caller's string may be gone when the
    // closure runs. The cut to the line limit happens later, on the controller's thread.
    void write(const std::string& text, int colour) override {
        later([text = qs(text), colour](DeviceController* c) { emit c->logLine(cutLogLine(text), colour); });
    }
    void linkRestarting() override { later([](DeviceController* c) { emit c->linkRestarting(); }); }
    void portsListed(const std::vector<std::string>& names, int selected) override {
        QStringList list;
        for (const auto& n : names) list << qs(n);
        later([list, selected](DeviceController* c) { emit c->portsListed(list, selected); });
    }
    void networkPortOpened(const std::string& name) override {
        later([n = qs(name)](DeviceController* c) { emit c->networkPortOpened(n); });
    }
    // The port decides the line: the boxes show it as the search shows its lines.
    void lineShown(int s, int f) override { searchLine(s, f); }
    void serialShown(const std::string& t) override {
        later([t = qs(t)](DeviceController* c) { emit c->serialShown(t); });
    }
    void versionShown(const std::string& t) override {
        later([t = qs(t)](DeviceController* c) { emit c->versionShown(t); });
    }
    void deviceConnected(const session::ConnectedDevice& d) override {
        later([d](DeviceController* c) { emit c->deviceConnected(d); });
    }
    void deviceLost() override { later([](DeviceController* c) { emit c->deviceLost(); }); }
    void offlineFamily(std::uint8_t type) override {
        later([type](DeviceController* c) { emit c->offlineFamily(type); });
    }
    void newCardsChanged(const std::vector<cards::TInputRow>& rows, std::optional<std::size_t> selected) override {
        // No selection travels as -1, since 0 is the first row.
        const int sel = selected ? static_cast<int>(*selected) : -1;
        later([rows, sel](DeviceController* c) { emit c->newCardsChanged(rows, sel); });
    }
    void fuelStatus(const session::FuelStatus& s) override {
        later([s](DeviceController* c) { emit c->fuelStatus(s); });
    }
    void tagRead(const cards::TInputRow& tag) override {
        later([tag](DeviceController* c) { emit c->tagRead(tag); });
    }
    void tagShown(const std::string& display, bool written) override {
        later([d = qs(display), written](DeviceController* c) { emit c->tagShown(d, written); });
    }
    void tagSerialPart(std::uint16_t next) override {
        later([next](DeviceController* c) { emit c->tagSerialPart(next); });
    }
    void tagWritten(std::uint32_t serial) override {
        later([serial](DeviceController* c) { emit c->tagWritten(serial); });
    }
    void progressStart(int max) override { later([max](DeviceController* c) { emit c->progressStart(max); }); }
    void progressStep(int pos) override { later([pos](DeviceController* c) { emit c->progressStep(pos); }); }
    void progressEnd() override { later([](DeviceController* c) { emit c->progressEnd(); }); }
    void searchStarted() override { later([](DeviceController* c) { emit c->searchStarted(); }); }
    void searchLine(int s, int f) override { later([s, f](DeviceController* c) { emit c->searchLine(s, f); }); }
    void searchAddress(std::uint8_t a) override { later([a](DeviceController* c) { emit c->searchAddress(a); }); }
    void searchFinished(bool found) override {
        later([found](DeviceController* c) { emit c->searchFinished(found); });
    }

private:
    // Queues even when called on the controller's own thread, so a report never overtakes an
    // earlier one from the same thread. The QPointer is tested when the closure runs, not when it
    // is posted.
    template <typename F>
    void later(F&& f) {
        QPointer<DeviceController> owner(owner_);
        QMetaObject::invokeMethod(
            owner_, [owner, f = std::forward<F>(f)] { if (owner) f(owner.data()); }, Qt::QueuedConnection);
    }

    DeviceController* owner_;
};

// The session is built with references to state_ and *events_, so both must exist before it.
// Members are initialised in the order the class declares them, and that order has to be kept.
DeviceController::DeviceController(QObject* parent)
    : QObject(parent),
      events_(std::make_unique<Events>(this)),
      session_(std::make_unique<session::DeviceSession>(state_, platform::Clock::system(), *events_)) {
    // Mode and ticket are read when the search runs, not when it is raised, so the handler sees
    // the values stored last.
    thread_.setHandler(link::WorkerRequest::Search,
                       [this] { session_->runSearch(searchMode_, searchTicket_); });
    thread_.setHandler(link::WorkerRequest::Flash, [this] {
        // The local keeps the image alive for the whole flash, as the session is handed only the
        // result of get().
        const auto image = flashImage_.take();
        session_->flash(image.get());
        // After the flash's own reports, which are queued on this object as well.
        QMetaObject::invokeMethod(this, [this] { emit flashFinished(); }, Qt::QueuedConnection);
    });
}

DeviceController::~DeviceController() {
    state_.shuttingDown = true;
    // A network port waiting on its server gives up now, so the thread ends at once.
    session_->cancelWaits();
    // Stopped while session_, events_ and the other members still exist, because the handlers and
    // jobs reach them through a plain this pointer.
    thread_.stop();
}

void DeviceController::start() { thread_.start(); }

// Lines written through this reference take the same queued route as the session's own, including
// the cut in cutLogLine.
app::Log& DeviceController::log() { return *events_; }

// The way to the session for the setters below: the job gets the session as its argument when the
// worker runs it, so callers need no access to session_.
void DeviceController::post(std::function<void(session::DeviceSession&)> job) {
    thread_.post([this, job = std::move(job)] { job(*session_); });
}

void DeviceController::linkRestart(const QString& rememberedPort, const QStringList& extraPorts,
                                   const QStringList& networkPorts) {
    // The Qt strings are turned into standard ones here, and the job carries its own copies of all
    // three arguments.
    std::vector<std::string> extra;
    for (const auto& p : extraPorts) extra.push_back(p.toStdString());
    std::vector<std::string> network;
    for (const auto& p : networkPorts) network.push_back(p.toStdString());
    post([remembered = rememberedPort.toStdString(), extra, network](session::DeviceSession& s) {
        s.linkRestart(remembered, extra, network);
    });
}

void DeviceController::pollTick() {
    thread_.postTick([this] { session_->pollTick(); });
}

void DeviceController::familyChosen(bool fuelController) {
    post([fuelController](session::DeviceSession& s) {
        // The family is set in the same job as the identification and ahead of it, so no other job
        // can come between and identify sees the new choice.
        s.setOfflineFuelFamily(fuelController);
        s.identify(1);
    });
}

void DeviceController::applyLineSettings(int speedIndex, int formatIndex) {
    post([speedIndex, formatIndex](session::DeviceSession& s) { s.applyLineSettings(speedIndex, formatIndex); });
}

void DeviceController::setAddress(std::uint8_t address) {
    post([address](session::DeviceSession& s) { s.setAddress(address); });
}

void DeviceController::setPollOptions(const session::PollOptions& options) {
    post([options](session::DeviceSession& s) { s.setPollOptions(options); });
}

void DeviceController::setReadCardsOnConnect(bool on) {
    post([on](session::DeviceSession& s) { s.setReadCardsOnConnect(on); });
}

void DeviceController::deleteNewCards(const std::vector<std::size_t>& rows) {
    post([rows](session::DeviceSession& s) { s.deleteNewCards(rows); });
}

// Wraps the handler so that it receives the session. Search and Flash already have handlers from
// the constructor.
void DeviceController::setRequestHandler(link::WorkerRequest request,
                                         std::function<void(session::DeviceSession&)> handler) {
    thread_.setHandler(request, [this, handler = std::move(handler)] { handler(*session_); });
}

// Both members are stored before the raise, because the worker may start the handler as soon as
// the request is up.
void DeviceController::startSearch(int mode) {
    searchMode_ = mode;
    searchTicket_ = session_->takeSearchTicket();
    thread_.raise(link::WorkerRequest::Search);
}

namespace {

// The scan's reports, posted to the controller's thread behind the log lines that came
// before them, each with the number of its scan.
class ScanForwarder final : public session::ScanObserver {
  public:
    // Lives for one scan and stamps its reports with that scan's number, so a receiver can tell
    // late reports of an earlier scan from those of the present one.
    ScanForwarder(DeviceController* owner, std::uint32_t scan) : owner_(owner), scan_(scan) {}

    void lineChanged(const platform::LineSettings& line) override {
        later([baud = line.baud, format = static_cast<int>(line.format)](DeviceController* c, quint32 n) {
            emit c->scanSettings(n, baud, format);
        });
    }
    void probing(std::uint8_t address, int done, int total) override {
        later([address, done, total](DeviceController* c, quint32 n) { emit c->scanProbing(n, address, done, total); });
    }
    void found(const session::FoundDevice& d) override {
        later([d](DeviceController* c, quint32 n) { emit c->scanFound(n, d); });
    }
    void warned(const session::ScanWarning& w) override {
        // The warning's text is built here, on the scanning thread, so only a finished string
        // crosses over.
        later([text = qs(w.text())](DeviceController* c, quint32 n) { emit c->scanWarned(n, text); });
    }
    // Not part of the observer interface: startScan calls it with the value scanLine returns, so
    // the result is queued behind the reports the scan has already made.
    void finished(const session::ScanResult& r) {
        later([r](DeviceController* c, quint32 n) { emit c->scanFinished(n, r); });
    }

  private:
    template <typename F>
    void later(F&& f) {
        QPointer<DeviceController> owner(owner_);
        // The closure copies the owner pointer, the scan number and f, but not this: the forwarder
        // is a local of the scan job and may be gone while its reports still wait in the queue.
        QMetaObject::invokeMethod(
            owner_, [owner, n = scan_, f = std::forward<F>(f)] { if (owner) f(owner.data(), n); },
            Qt::QueuedConnection);
    }

    DeviceController* owner_;
    quint32 scan_;
};

}  // namespace

// The ticket is taken on the calling thread and returned without waiting for the scan. If it is 7,
// the signals of this scan carry 7. A caller on the controller's thread can store the number
// before the first report arrives, since reports wait for the event loop.
std::uint32_t DeviceController::startScan(const session::ScanPlan& plan) {
    const std::uint32_t ticket = session_->takeScanTicket();
    post([this, plan, ticket](session::DeviceSession& s) {
        ScanForwarder forward(this, ticket);
        forward.finished(s.scanLine(plan, forward, ticket));
    });
    return ticket;
}

// Called directly, because a running scan occupies the worker and a posted stop would be reached
// only after the scan had ended.
void DeviceController::stopScan() { session_->stopScan(); }

// Direct for the same reason as stopScan. The request flag in the shared state is cleared before
// the session is told to stop.
void DeviceController::stopSearch() {
    state_.searchRequest = false;
    session_->stopSearch();
}

}  // namespace zr::gui
