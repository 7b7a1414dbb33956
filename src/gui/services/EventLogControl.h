#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/eventlog/EventLogErase.h"

class QAction;

namespace zr::gui {

class EventLogViewer;
class ProtectionController;
class TForm1;

// The fuel controller's event log in the window: the menu item miLog downloads it into
// "LogList.txt" in the program folder as the device thread's long operation (and keeps
// its records as "LogList.csv" beside it), the button btClearLog erases it (on the
// device thread too), and the menu item miLogView opens the log viewer with the last
// download, of this run or an earlier one. After a download that brought records the
// viewer is offered.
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

    // A line of the download, shown whole in the log panel.
    void showLine(const QString& text, int colour);

    // Asks whether to open the viewer after a download; tests put their own answer here.
    std::function<bool(const QString& question)> askToView;

  signals:
    // A download ended and its result was applied in the window.
    void downloaded(const zr::eventlog::SaveLogResult& result);
    void erased(const zr::eventlog::EraseLogResult& result);

  private:
    struct Inbox;
    void installHandler();
    void addViewItem();
    void applyDownload(const eventlog::SaveLogResult& result);

    TForm1& form_;
    ProtectionController& protection_;
    std::shared_ptr<Inbox> inbox_;
    QAction* miLogView_ = nullptr;
    QPointer<EventLogViewer> viewer_;
    eventlog::EventLogTable last_;
    bool haveLast_ = false;
};

}  // namespace zr::gui
