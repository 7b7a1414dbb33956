#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/services/EventLogCsv.h"
#include "core/services/EventLogDownload.h"
#include "core/services/EventLogErase.h"

class QAction;

namespace zr::gui {

class EventLogViewer;
class ProtectionController;
class TForm1;

// The fuel controller's event log in the window: the menu item miLog downloads it into
// "LogList.txt" in the program folder as the device thread's long operation, the button
// btClearLog erases it (on the device thread too), and the menu item miLogView opens the
// log viewer with the last download (or a saved CSV file). After a download that
// brought records the viewer is offered.
class EventLogControl : public QObject {
    Q_OBJECT
  public:
    EventLogControl(TForm1& form, ProtectionController& protection, QObject* parent);
    ~EventLogControl() override;

    void saveClick();
    void clearClick();
    // Opens (or raises) the viewer with the last download.
    EventLogViewer* openViewer();
    EventLogViewer* viewer() const;
    QAction* viewAction() const { return miLogView_; }

    // Asks whether to open the viewer after a download; tests put their own answer here.
    std::function<bool(const QString& question)> askToView;

  signals:
    // A download ended and its result was applied in the window.
    void downloaded(const zr::services::SaveLogResult& result);
    void erased(const zr::services::EraseLogResult& result);

  private:
    struct Inbox;
    void installHandler();
    void addViewItem();
    void applyDownload(const services::SaveLogResult& result);

    TForm1& form_;
    ProtectionController& protection_;
    std::shared_ptr<Inbox> inbox_;
    QAction* miLogView_ = nullptr;
    QPointer<EventLogViewer> viewer_;
    services::EventLogTable last_;
    bool haveLast_ = false;
};

}  // namespace zr::gui
