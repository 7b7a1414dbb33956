/*
 * Lists the tty devices that have a parent device, by asking udev for the whole subsystem and
 * filtering the result.
 */
#include <libudev.h>

#include "core/platform/PortList.h"

namespace zr::platform {

std::vector<std::string> listPorts() {
    std::vector<std::string> names;
    udev* u = udev_new();
    if (!u) return names;
    udev_enumerate* e = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(e, "tty");
    udev_enumerate_scan_devices(e);
    for (udev_list_entry* it = udev_enumerate_get_list_entry(e); it;
         it = udev_list_entry_get_next(it)) {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(it));
        // A device can vanish between the scan and this lookup.
        if (!dev) continue;
        // Virtual terminals and pseudo-terminals have no parent device; adapters and
        // on-board UARTs do.
        const char* node = udev_device_get_devnode(dev);
        // The node's text belongs to `dev`, so it is copied before the unref; the parent is only
        // borrowed and needs no unref.
        if (node && udev_device_get_parent(dev)) names.emplace_back(node);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
    udev_unref(u);
    sortPortNames(names);
    return names;
}

}  // namespace zr::platform
