#include "core/platform/PortWatch.h"

namespace zr::platform {

// Windows tells the window about device changes (WM_DEVICECHANGE); nothing to watch here.
struct PortWatch::Impl {};

PortWatch::PortWatch() : impl_(new Impl) {}
PortWatch::~PortWatch() {
    delete impl_;
}
int PortWatch::fd() const {
    return -1;
}
bool PortWatch::drain() {
    return false;
}

}  // namespace zr::platform
