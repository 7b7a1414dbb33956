/*
 * Supplies the base link restart, which just has the form list its ports.
 */
#include "gui/app/DeviceHooks.h"

#include "gui/app/TForm1.h"

namespace zr::gui {

void DeviceHooks::linkRestart(TForm1& form) {
    form.listPorts();
}

}  // namespace zr::gui
