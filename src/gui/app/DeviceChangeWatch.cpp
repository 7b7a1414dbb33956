/*
 * Connects the descriptor of a PortWatch to the Qt event loop: when it becomes readable it is
 * drained, and portsChanged is emitted if drain returns true.
 */
#include "gui/app/DeviceChangeWatch.h"

#include <QSocketNotifier>

namespace zr::gui {

DeviceChangeWatch::DeviceChangeWatch(QObject* parent)
    : QObject(parent), watch_(std::make_unique<platform::PortWatch>()) {
    // Without a descriptor there is no notifier, and active() stays false.
    if (watch_->fd() < 0) return;
    notifier_ = new QSocketNotifier(watch_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (watch_->drain()) emit portsChanged();
    });
}

DeviceChangeWatch::~DeviceChangeWatch() = default;

bool DeviceChangeWatch::active() const {
    return notifier_ != nullptr;
}

}  // namespace zr::gui
