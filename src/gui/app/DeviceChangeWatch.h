#pragma once

#include <QObject>
#include <memory>

#include "core/platform/PortWatch.h"

class QSocketNotifier;

namespace zr::gui {

// Tells the window that serial ports came or went (a USB adapter plugged in or pulled
// out). Several notices in a row each emit; the window's one-shot timer turns them
// into one link restart after the last.
class DeviceChangeWatch : public QObject {
    Q_OBJECT
  public:
    explicit DeviceChangeWatch(QObject* parent = nullptr);
    ~DeviceChangeWatch() override;
    bool active() const;

  signals:
    void portsChanged();

  private:
    std::unique_ptr<platform::PortWatch> watch_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zr::gui
