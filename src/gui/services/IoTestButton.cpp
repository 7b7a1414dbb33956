/*
 * Drives the test from one button whose meaning depends on the form's ioTestRunning flag: a press
 * with the flag clear sets it and posts the preparation, a press with it set clears it and starts
 * the measurement. The flag and the caption change together in showRunning.
 */
#include "gui/services/IoTestButton.h"

#include <QPushButton>

#include "core/app/CaptionTable.h"
#include "core/config/ConnectionGuard.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/firmware/FirmwarePage.h"

namespace zr::gui {

IoTestButton::IoTestButton(TForm1& form, QObject* parent) : QObject(parent), form_(form) {
    setObjectName("IoTestButton");
    connect(form.firmwarePage->ui.Button7, &QPushButton::clicked, this, &IoTestButton::click);
    if (DeviceController* c = form.device())
        connect(c, &DeviceController::linkRestarting, this, [this] { showRunning(false); });
}

void IoTestButton::showRunning(bool running) {
    form_.setIoTestRunning(running);
    const app::TextPair& caption = running ? app::kIoTestRunningCaption : app::kIoTestIdleCaption;
    form_.firmwarePage->ui.Button7->setText(QString::fromStdString(caption.text()));
}

void IoTestButton::click() {
    DeviceController* c = form_.device();
    // Also guards the pointer: past this line c is not null.
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    if (!form_.ioTestRunning()) {
        showRunning(true);
        // The job runs later on the device thread, so it captures the log's address by value and
        // no local variable.
        c->post([log = &c->log()](session::DeviceSession& s) {
            eventlog::prepareIoTest(s.link(), *log, s.identity().typeCode, s.identity().caps);
        });
        return;
    }
    // The button returns to idle before the measurement starts, so its state does not depend on
    // how the measurement ends.
    showRunning(false);
    c->runOperation<eventlog::IoTestResult>(
        this,
        [](session::DeviceSession& s, app::Log& log) {
            return eventlog::measureIoTest(s.link(), log, s.identity().typeCode, s.identity().caps);
        },
        [this](eventlog::IoTestResult r) { emit measured(r); });
}

}  // namespace zr::gui
