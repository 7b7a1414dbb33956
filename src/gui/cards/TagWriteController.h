#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

#include "gui/app/QueuedLog.h"

namespace zr::net {
class ReportQueue;
}

namespace zr::gui {

class TForm1;
struct SettingsPageUi;

// The magnetic-tag reader's tag on the settings page: the tag display and, in production
// mode, the tag-writing group gbIdWrite. The controls' values go to the device thread,
// where the poll writes the tags; what it did comes back here. Each written tag is
// reported to the production database from a thread of its own; reports not sent when
// the program ends are kept in the program folder and go out first at the next start.
class TagWriteController : public QObject {
    Q_OBJECT
  public:
    explicit TagWriteController(TForm1& form);
    // Reports still queued are sent before the program ends; what cannot be sent in time
    // is kept for the next start, and said on standard error.
    ~TagWriteController() override;

  private:
    std::filesystem::path pendingReportsFile() const;
    void startReports();
    void connectDevice();
    void pushSettings();
    void serialTextChanged();
    void autoWriteClick();
    void writeClick();
    void tagShown(const QString& display, bool written);
    void tagSerialPart(int next);
    void tagWritten(quint32 serial);

    TForm1& form_;
    const SettingsPageUi& ui_;
    QueuedLog log_;
    std::unique_ptr<net::ReportQueue> reports_;
};

}  // namespace zr::gui
