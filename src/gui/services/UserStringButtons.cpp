/*
 * Carries the identifier string between the settings page's field and the device, one operation
 * per click. Each click hands runOperation a job that works on the device session and a second
 * function that takes the job's result back to the pages. Widgets are read before the job starts
 * or written after it ends, not inside it. The form and the protection controller are held by
 * reference and must outlive this object.
 */
#include "gui/services/UserStringButtons.h"

#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "core/config/UserString.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/ProtectionController.h"
#include "gui/services/ProtectionPage.h"

namespace zr::gui {

UserStringButtons::UserStringButtons(TForm1& form, ProtectionController& protection,
                                     QObject* parent)
    : QObject(parent), form_(form), protection_(protection) {
    // The protection page must already exist here, while the settings page is first needed at a
    // click.
    connect(form.protectionPage->ui.btReadUserString, &QPushButton::clicked, this,
            &UserStringButtons::readClick);
    connect(form.protectionPage->ui.btWriteUserString, &QPushButton::clicked, this,
            &UserStringButtons::writeClick);
}

void UserStringButtons::readClick() {
    DeviceController* device = form_.device();
    if (!device) return;
    device->runOperation<std::optional<std::string>>(
        this,
        [](session::DeviceSession& s, app::Log& log) {
            return config::readUserString(s.link(), log, config::UserStringReader::Button);
        },
        [this](std::optional<std::string> text) {
            // No value means the read failed: the field keeps its text and no signal goes out. An
            // empty string is still a value and clears the field.
            if (!text) return;
            form_.settingsPage->ui.teUserString->setText(QString::fromStdString(*text));
            emit readFromDevice();
        });
}

void UserStringButtons::writeClick() {
    DeviceController* device = form_.device();
    if (!device) return;
    protection::PasswordContext password = protection_.passwordContext();
    // Text and password are copied into the job, so edits made while it runs do not change what is
    // written.
    const std::string text = form_.settingsPage->ui.teUserString->text().toStdString();
    device->runOperation<config::UserStringWriteResult>(
        this,
        [password, text](session::DeviceSession& s, app::Log& log) mutable {
            // The page cannot know this flag, so the job fills it into its own copy of the
            // password context, hence `mutable`.
            password.protectionSupported = s.state().protectionSupported;
            return config::writeUserString(s.link(), s.clock(), log, s.identity().typeCode, text,
                                             password);
        },
        [this](config::UserStringWriteResult r) { protection_.unlocked(r.unlock); });
}

}  // namespace zr::gui
