#include <libudev.h>

#include <cstring>

#include "core/platform/PortWatch.h"

namespace zr::platform {

struct PortWatch::Impl {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
};

PortWatch::PortWatch() : impl_(new Impl) {
    impl_->context = udev_new();
    if (!impl_->context) return;
    // "udev" events arrive after the rules ran, so the device node exists and has its
    // permissions by the time the link restart opens it.
    impl_->monitor = udev_monitor_new_from_netlink(impl_->context, "udev");
    if (!impl_->monitor) return;
    if (udev_monitor_filter_add_match_subsystem_devtype(impl_->monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(impl_->monitor) < 0) {
        udev_monitor_unref(impl_->monitor);
        impl_->monitor = nullptr;
    }
}

PortWatch::~PortWatch() {
    if (impl_->monitor) udev_monitor_unref(impl_->monitor);
    if (impl_->context) udev_unref(impl_->context);
    delete impl_;
}

int PortWatch::fd() const {
    return impl_->monitor ? udev_monitor_get_fd(impl_->monitor) : -1;
}

bool PortWatch::drain() {
    if (!impl_->monitor) return false;
    bool changed = false;
    // The monitor's socket does not block: receive returns null once it is empty.
    while (udev_device* dev = udev_monitor_receive_device(impl_->monitor)) {
        const char* action = udev_device_get_action(dev);
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
            changed = true;
        udev_device_unref(dev);
    }
    return changed;
}

}  // namespace zr::platform
