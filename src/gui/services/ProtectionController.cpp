/*
 * Connects the protection page to the device's protection commands. A click copies the values it
 * needs out of the widgets, runCommand executes the job on the device session, and applyCommand
 * puts the result back into the page. Two values live between clicks: the serial, set on
 * connection, and currentPassword_, which is replaced by an unlock, by a generated password or by
 * an accepted entry when a field is left. Typing alone changes only the colour of the password
 * field.
 */
#include "gui/services/ProtectionController.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/platform/RandomSource.h"
#include "core/session/SessionEvents.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/services/ProtectionPage.h"
#include "gui/widgets/FieldLeave.h"
#include "gui/widgets/KeyFilter.h"

namespace zr::gui {

using protection::ProtectionCommandResult;

ProtectionController::ProtectionController(TForm1& form)
    : QObject(&form), form_(form), ui_(form.protectionPage->ui) {
    connectControls();
}

void ProtectionController::connectControls() {
    KeyFilter::install(ui_.teParole, protection::acceptsPasswordKey);
    // Whichever of the three fields the user edits or leaves, the check looks at the
    // password field.
    for (QLineEdit* field : {ui_.teParole, ui_.teReq, ui_.teAkn}) {
        // textChanged also fires when code sets the text, so a generated password or a pasted
        // response key runs the same check as typing does.
        connect(field, &QLineEdit::textChanged, this, &ProtectionController::passwordFieldChanged);
        onFieldLeft(field, [this] { passwordFieldLeft(); });
    }
    // A checked box hides the password and an unchecked one shows it.
    connect(ui_.cbViewParole, &QCheckBox::toggled, this, [this](bool hide) {
        ui_.teParole->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    });
    connect(ui_.btRandom, &QPushButton::clicked, this, &ProtectionController::generateClick);
    connect(ui_.btSetParole, &QPushButton::clicked, this,
            &ProtectionController::setProtectionClick);
    connect(ui_.btEraseParole, &QPushButton::clicked, this,
            &ProtectionController::eraseProtectionClick);
    connect(ui_.btRequest, &QPushButton::clicked, this, &ProtectionController::requestClick);
    connect(ui_.btHashErase, &QPushButton::clicked, this, &ProtectionController::hashEraseClick);
    connect(ui_.btCopyReq, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(ui_.teReq->text()); });
    // The text is trimmed because a key copied from a message often brings spaces or a line end
    // with it.
    connect(ui_.btInsertHash, &QPushButton::clicked, this,
            [this] { ui_.teAkn->setText(QApplication::clipboard()->text().trimmed()); });
}

// Reads a widget, so it must be called in the window and its result handed to the device job by
// copy. It holds both the text in the field as it stands and the current password, which can
// differ while the user is typing. Whether the device supports protection is left for the job to
// fill in.
protection::PasswordContext ProtectionController::passwordContext() const {
    protection::PasswordContext c;
    c.passwordField = ui_.teParole->text().toStdString();
    c.currentPassword = currentPassword_;
    c.passwordFolder = form_.passwordFolder().toStdString();
    c.serial = serial_;
    return c;
}

void ProtectionController::deviceConnected(const session::ConnectedDevice& device) {
    serial_ = device.identity.serial;
    // Without a level the controls keep what they showed before.
    if (device.protectionLevel) showLevel(*device.protectionLevel);
}

void ProtectionController::unlocked(const protection::UnlockResult& result) {
    if (result.levelRead) showLevel(*result.levelRead);
    // Replaced even when no level was read, so a password from before the unlock does not linger.
    currentPassword_ = result.currentPassword;
}

void ProtectionController::showLevel(std::uint16_t level) {
    ui_.cbLevelDefence->setCurrentIndex(protection::levelItem(level));
    ui_.btSetParole->setEnabled(protection::setButtonEnabled(level));
}

// The optional fields say what the command learned; an absent one leaves its control alone. The
// request key is shown only after a completed command that returned one, so a failed request does
// not wipe the key already on the page.
void ProtectionController::applyCommand(const ProtectionCommandResult& r) {
    if (r.levelItem) ui_.cbLevelDefence->setCurrentIndex(*r.levelItem);
    if (r.setButtonEnabled) ui_.btSetParole->setEnabled(*r.setButtonEnabled);
    if (r.done() && !r.requestKey.empty()) ui_.teReq->setText(QString::fromStdString(r.requestKey));
}

// The job runs on the device thread after the click handler has returned, so it must own copies of
// its inputs and touch no widget. Without a device the click does nothing.
template <typename Job>
void ProtectionController::runCommand(Job job) {
    DeviceController* device = form_.device();
    if (!device) return;
    device->runOperation<ProtectionCommandResult>(
        this, std::move(job), [this](ProtectionCommandResult r) { applyCommand(r); });
}

void ProtectionController::setProtectionClick() {
    protection::SetProtectionInput in;
    // This is the item's index in the list, not the device's level number; showLevel makes the
    // opposite conversion through levelItem.
    in.levelItem = ui_.cbLevelDefence->currentIndex();
    in.currentPassword = currentPassword_;
    in.passwordFolder = form_.passwordFolder().toStdString();
    in.serial = serial_;
    runCommand([in](session::DeviceSession& s, app::Log& log) {
        return protection::setProtection(s.link(), s.clock(), log, in);
    });
}

void ProtectionController::eraseProtectionClick() {
    // Both passwords go along, the text in the field and the current one, since they can differ.
    runCommand([field = ui_.teParole->text().toStdString(), current = currentPassword_](
                   session::DeviceSession& s, app::Log& log) {
        return protection::removeProtection(s.link(), s.clock(), log, field, current);
    });
}

void ProtectionController::requestClick() {
    runCommand(
        [level = ui_.cbLevelDefence->currentIndex()](session::DeviceSession& s, app::Log& log) {
            return protection::readRequestKey(s.link(), log, level);
        });
}

void ProtectionController::hashEraseClick() {
    runCommand([level = ui_.cbLevelDefence->currentIndex(), key = ui_.teAkn->text().toStdString()](
                   session::DeviceSession& s, app::Log& log) {
        return protection::removeWithResponseKey(s.link(), log, level, key);
    });
}

void ProtectionController::generateClick() {
    // The new password becomes current at once, without waiting for the field to be left. Setting
    // the text then triggers the field check, which repaints the background.
    currentPassword_ = protection::generatePassword(platform::RandomSource::system());
    ui_.teParole->setText(QString::fromStdString(currentPassword_));
}

void ProtectionController::passwordFieldChanged() {
    paintPasswordField(protection::passwordFieldChanged(ui_.teParole->text().toStdString()));
}

void ProtectionController::passwordFieldLeft() {
    const auto left = protection::passwordFieldLeft(ui_.teParole->text().toStdString(), form_.log());
    paintPasswordField(left.background);
    // No value means the entry was not taken over, and the earlier password stays current.
    if (left.currentPassword) currentPassword_ = *left.currentPassword;
}

// Only the Base colour is changed in a copy of the field's palette, so the other colours survive.
// Unchanged returns before the palette is set.
void ProtectionController::paintPasswordField(protection::FieldBackground background) {
    QPalette palette = ui_.teParole->palette();
    switch (background) {
        case protection::FieldBackground::Unchanged:
            return;
        case protection::FieldBackground::Normal:
            // The normal colour comes from the application's palette. The field's own palette may
            // still hold the salmon from an earlier check, and reading it back would keep the
            // warning on screen.
            palette.setColor(QPalette::Base,
                             QApplication::palette(ui_.teParole).color(QPalette::Base));
            break;
        case protection::FieldBackground::Salmon: {
            const auto c = protection::kWrongLengthBackground;
            palette.setColor(QPalette::Base, QColor(c.red, c.green, c.blue));
            break;
        }
    }
    ui_.teParole->setPalette(palette);
}

}  // namespace zr::gui
