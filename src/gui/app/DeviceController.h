#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/app/Log.h"
#include "core/firmware/ImageSlot.h"
#include "core/link/DeviceThread.h"
#include "core/link/LinkState.h"
#include "core/session/DeviceSession.h"
#include "core/session/SessionEvents.h"

namespace zr::gui {

// The window's side of the device thread. It owns the thread and the device session,
// hands the window's requests to the thread as jobs, and brings the session's reports
// back onto the window's thread as signals, in the order they happened. Nothing here
// waits on the serial line.
class DeviceController : public QObject {
    Q_OBJECT
public:
    explicit DeviceController(QObject* parent = nullptr);
    ~DeviceController() override;

    // Starts the device thread (when the window is first shown).
    void start();

    link::LinkState& state() { return state_; }
    link::TThread_Card& thread() { return thread_; }

    // Runs `job` on the device thread with the session; never blocks the caller.
    void post(std::function<void(session::DeviceSession&)> job);
    // The log of device work: its lines reach the window's log panel after those the
    // session wrote before them, cut to 127 characters like every device line.
    app::Log& log();

    // Like post, then hands `result` back to the window's thread.
    template <typename R>
    void postWithResult(std::function<R(session::DeviceSession&)> job, std::function<void(R)> done) {
        QPointer<DeviceController> self(this);
        post([self, job = std::move(job), done = std::move(done)](session::DeviceSession& s) {
            R r = job(s);
            if (self) QMetaObject::invokeMethod(self, [done, r = std::move(r)] { done(r); }, Qt::QueuedConnection);
        });
    }

    // An operation of a page: `job` runs on the device thread with the session and log(),
    // `done` gets its result on the window's thread while `receiver` still exists.
    template <typename R>
    void runOperation(QObject* receiver, std::function<R(session::DeviceSession&, app::Log&)> job,
                      std::function<void(R)> done) {
        QPointer<QObject> alive(receiver);
        app::Log* sink = &log();
        postWithResult<R>([job = std::move(job), sink](session::DeviceSession& s) { return job(s, *sink); },
                          [alive, done = std::move(done)](R r) {
                              if (alive) done(std::move(r));
                          });
    }

    // ---- The window's requests ----
    void linkRestart(const QString& rememberedPort, const QStringList& extraPorts,
                     const QStringList& networkPorts = {});
    // Timer2: dropped while the previous tick still waits for the line.
    void pollTick();
    // A family radio button: one identification attempt, the offline family as chosen.
    void familyChosen(bool fuelController);
    void applyLineSettings(int speedIndex, int formatIndex);
    void setAddress(std::uint8_t address);
    void setPollOptions(const session::PollOptions& options);
    void setReadCardsOnConnect(bool on);
    void deleteNewCards(const std::vector<std::size_t>& rows);
    // The search box: the address and speed search as a worker operation. A search
    // already running ends at its next exchange and the new one follows.
    void startSearch(int mode);
    // The search running or asked for ends at its next exchange; nothing waits for it.
    void stopSearch();
    // The line scan as a job of the device thread; what it finds comes back as the scan
    // signals, which carry the number returned here. A scan already running ends at its
    // next exchange and this one follows.
    std::uint32_t startScan(const session::ScanPlan& plan);
    // The scan running or asked for ends at its next exchange; nothing waits for it.
    void stopScan();
    void raise(link::WorkerRequest request) { thread_.raise(request); }
    // The selected firmware image: flashing takes it from here on the device thread.
    firmware::ImageSlot& flashImage() { return flashImage_; }
    // The long operation a request flag starts: `handler` runs on the device thread with
    // the session when the flag is taken.
    void setRequestHandler(link::WorkerRequest request, std::function<void(session::DeviceSession&)> handler);

signals:
    void logLine(const QString& text, int colour);
    void linkRestarting();
    void portsListed(const QStringList& names, int selected);
    void networkPortOpened(const QString& name);
    void serialShown(const QString& text);
    void versionShown(const QString& text);
    void deviceConnected(const zr::session::ConnectedDevice& device);
    void deviceLost();
    void offlineFamily(int typeCode);
    void newCardsChanged(const std::vector<zr::cards::TInputRow>& rows, int selected);
    void fuelStatus(const zr::session::FuelStatus& status);
    void tagRead(const zr::cards::TInputRow& tag);
    void tagShown(const QString& display, bool written);
    void tagSerialPart(int next);
    void tagWritten(quint32 serial);
    void progressStart(int maximum);
    void progressStep(int position);
    void progressEnd();
    void searchStarted();
    void searchLine(int speedIndex, int formatIndex);
    void searchAddress(int address);
    void searchFinished(bool found);
    // A flash ran (whatever its outcome): its image is gone, the flash button goes.
    void flashFinished();
    // The line scan: the settings it tries now, the address it asks (`done` of `total`
    // combinations tried before it), each device and warning as they come, and its end.
    void scanSettings(quint32 scan, int baud, int formatIndex);
    void scanProbing(quint32 scan, int address, int done, int total);
    void scanFound(quint32 scan, const zr::session::FoundDevice& device);
    void scanWarned(quint32 scan, const QString& text);
    void scanFinished(quint32 scan, const zr::session::ScanResult& result);

private:
    class Events;

    link::LinkState state_;
    std::unique_ptr<Events> events_;
    std::unique_ptr<session::DeviceSession> session_;
    link::TThread_Card thread_{state_};
    std::atomic<int> searchMode_{0};
    firmware::ImageSlot flashImage_;
    std::atomic<std::uint32_t> searchTicket_{0};
};

// Log lines of device work are cut to 127 characters, as the log panel has always shown them.
QString cutLogLine(const QString& text);

}  // namespace zr::gui
