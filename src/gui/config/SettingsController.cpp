/*
 * Runs the settings page between its controls and the device thread. A connection fills the page
 * and sets the image; a save builds a new block from the page on top of that image, sends it as a
 * job and takes the answer back into the image and the saved baseline. When a device goes,
 * deviceLeaving must come before deviceLost and before the controls are reset, since it compares
 * the page with the baseline and remembers what the same device gets back. The family in typeCode_
 * decides which fields are read, checked and built.
 */
#include "gui/config/SettingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <numeric>

#include "core/app/Language.h"
#include "core/config/ConnectionGuard.h"
#include "core/config/DeviceClock.h"
#include "core/config/EditFieldRules.h"
#include "core/config/PageToConfig.h"
#include "core/link/DeviceType.h"
#include "core/session/SessionEvents.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/config/FieldEditors.h"
#include "gui/config/OutputEditors.h"
#include "gui/config/SettingsPage.h"
#include "gui/config/SettingsPageValues.h"
#include "gui/services/ProtectionController.h"
#include "gui/services/UserStringButtons.h"
#include "gui/widgets/WarningBox.h"

namespace zr::gui {

namespace {

bool isFuel(std::uint8_t typeCode) {
    return link::familyOf(typeCode) == link::Family::FuelController;
}

// Clears the list of new cards: their numbers were shown in a card number format the
// device no longer uses.
void forgetNewCards(session::DeviceSession& s) {
    std::vector<std::size_t> all(s.newCards().rows().size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    if (!all.empty()) s.deleteNewCards(all);
}

}  // namespace

// ui_ has to be set before outputs_ and fields_, which are built on it; the order of the members
// in the class decides that.
SettingsController::SettingsController(TForm1& form, ProtectionController& protection)
    : QObject(&form),
      form_(form),
      ui_(form.settingsPage->ui),
      protection_(protection),
      outputs_(new OutputEditors(ui_, this)),
      fields_(new FieldEditors(ui_, this)) {
    typeCode_ = form.bar.rbVRFC->isChecked() ? link::kTypeDoze : link::kTypeVaza;
    outputs_->showWarning = errorBoxOver(&form);
    showWarning = errorBoxOver(&form);
    // The lambda looks at image_ when it is called, so a later read, save or loss is seen without
    // telling the editors. A fuelling controller's image gives 0 for both modes.
    outputs_->imageModes = [this] {
        const auto* reader = image_ ? std::get_if<config::ReaderConfig>(&*image_) : nullptr;
        return reader ? reader->mode : config::ImageModes{0, 0};
    };
    fields_->typeCode = [this] { return typeCode_; };
    connect(fields_, &FieldEditors::pulseFactorChanged, this, &SettingsController::pushPollOptions);
    connect(fields_, &FieldEditors::oldFormatSwitched, this, &SettingsController::pushPollOptions);
    connect(ui_.btSaveConfig, &QPushButton::clicked, this, &SettingsController::saveClick);
    connect(ui_.btSetTime, &QPushButton::clicked, this, &SettingsController::setTimeClick);

    auto* identifier = new UserStringButtons(form, protection, this);
    connect(identifier, &UserStringButtons::readFromDevice, this,
            [this] { userStringRead_ = hasUserString_; });
}

// The identity fields come first: filling and restoring the page need hasUserString_, and
// blockFromPage needs the type code and the Wiegand flag. The saved baseline is taken last, after
// the editors have reacted, so what they change on the page does not count as the user's edit.
void SettingsController::deviceConnected(const session::ConnectedDevice& d) {
    typeCode_ = d.identity.typeCode;
    wiegandInterface_ = d.identity.caps & link::kCapWiegand;
    hasUserString_ = isFuel(typeCode_) && d.features.protection && d.features.userString;
    const config::ReadConfigResult& read = d.config;
    // The device as it is now is what a save compares with.
    if (read.ok()) image_ = read.image;
    // The same device back after it was lost (a short pull of the cable): the page keeps
    // what the user typed and has not saved yet. Another device fills it.
    const bool keepPage = d.sameDevice && leftAtLoss_.has_value();
    if (keepPage)
        restoreLeftAtLoss();
    else
        fillFromDevice(read);
    leftAtLoss_.reset();
    unsavedAtLoss_ = false;
    if (isFuel(typeCode_)) fields_->fuelOrderChanged();
    fields_->cardFormatChanged();
    if (!isFuel(typeCode_)) outputs_->rebuildBoth();
    if (keepPage) pushPollOptions();
    // A page kept from before the loss keeps what counted as saved then.
    if (!keepPage) pageSaved_ = pageFromDevice_ ? std::optional(blockFromPage()) : std::nullopt;
}

// After a failed read the fields stay as they are, but pageFromDevice_ turns false:
// deviceConnected then keeps no baseline, hasUnsavedEdits answers false and the next deviceLeaving
// remembers no choices.
void SettingsController::fillFromDevice(const config::ReadConfigResult& read) {
    userStringRead_ = false;
    userStringSaved_.reset();
    pageFromDevice_ = read.ok();
    if (!read.ok()) return;
    if (read.pulseFactor) fields_->setPulseFactor(*read.pulseFactor);
    if (read.fuelPage) showFuelPage(ui_, *read.fuelPage);
    if (read.readerPage) showReaderPage(ui_, *read.readerPage);
    if (read.userString) {
        ui_.teUserString->setText(QString::fromStdString(*read.userString));
        userStringRead_ = hasUserString_;
        if (userStringRead_) userStringSaved_ = *read.userString;
    }
}

// The edits are judged first, while image_ still holds the block. With image_ already empty,
// hasUnsavedEdits hands back unsavedAtLoss_, so a second call leaves the flag as it was.
void SettingsController::deviceLeaving() {
    unsavedAtLoss_ = hasUnsavedEdits();
    if (!pageFromDevice_) return;
    LeftAtLoss left;
    // The output modes are remembered by item data, the mode number, and found again with
    // findData; the other lists are remembered by index.
    left.modeOK1 = ui_.cbModeOK1->currentData().toInt();
    left.modeOK2 = ui_.cbModeOK2->currentData().toInt();
    left.devMode = ui_.cbDevMode->currentIndex();
    left.modBusSpeed = ui_.cbModBusSpeed->currentIndex();
    left.formatModbus = ui_.cbFormatModbus->currentIndex();
    left.userString = ui_.teUserString->text();
    left.userStringRead = userStringRead_;
    leftAtLoss_ = left;
}

// A control still at its reset value (index 0, no selection or empty text) gets its old value
// back. If mode 3 was left and the list stands at index 0, mode 3 is selected again; if the user
// has meanwhile picked mode 2, that stays.
void SettingsController::restoreLeftAtLoss() {
    if (!leftAtLoss_) return;
    const LeftAtLoss& left = *leftAtLoss_;
    // A control the user changed while the device was away keeps the user's choice: only
    // what the loss handling put there is taken back.
    if (ui_.cbModeOK1->currentIndex() == 0)
        ui_.cbModeOK1->setCurrentIndex(ui_.cbModeOK1->findData(left.modeOK1));
    if (ui_.cbModeOK2->currentIndex() == 0)
        ui_.cbModeOK2->setCurrentIndex(ui_.cbModeOK2->findData(left.modeOK2));
    if (ui_.cbDevMode->currentIndex() == 0) ui_.cbDevMode->setCurrentIndex(left.devMode);
    if (ui_.cbModBusSpeed->currentIndex() < 0) ui_.cbModBusSpeed->setCurrentIndex(left.modBusSpeed);
    if (ui_.cbFormatModbus->currentIndex() < 0)
        ui_.cbFormatModbus->setCurrentIndex(left.formatModbus);
    if (ui_.teUserString->text().isEmpty()) ui_.teUserString->setText(left.userString);
    // deviceLost cleared this flag. Unless it comes back, userStringToSave would leave the kept
    // text out of the next save.
    userStringRead_ = hasUserString_ && left.userStringRead;
}

// The image goes before the editors are rebuilt, because imageModes reads it and has to give 0 for
// both outputs. pageSaved_ and unsavedAtLoss_ stay, so hasUnsavedEdits can still answer while the
// device is away.
void SettingsController::deviceLost() {
    image_.reset();
    userStringRead_ = false;
    hasUserString_ = false;
    outputs_->rebuildBoth();
}

void SettingsController::offlineFamily(std::uint8_t typeCode) {
    typeCode_ = typeCode;
}

void SettingsController::captionsApplied() {
    outputs_->rebuildBoth();
}

// An image of the other family cannot serve as the base: with a fuelling controller's image and a
// reader's type code, get_if gives null and a default ReaderConfig is used, just as when there is
// no image.
config::DeviceConfig SettingsController::blockFromPage() const {
    if (isFuel(typeCode_)) {
        const auto* image = image_ ? std::get_if<config::FuelConfig>(&*image_) : nullptr;
        return config::buildFuelConfig(readFuelPage(ui_), image ? *image : config::FuelConfig{},
                                       wiegandInterface_);
    }
    const auto* image = image_ ? std::get_if<config::ReaderConfig>(&*image_) : nullptr;
    return config::buildReaderConfig(readReaderPage(ui_), image ? *image : config::ReaderConfig{},
                                     wiegandInterface_);
}

std::optional<std::string> SettingsController::userStringToSave() const {
    if (!userStringRead_) return std::nullopt;
    return ui_.teUserString->text().toStdString();
}

bool SettingsController::numberFieldsHoldNumbers() {
    struct Field {
        QLineEdit* edit;
        const QLabel* caption;
        int wholeLimit;  // 0: a decimal number
    };
    const QGroupBox* out1 = ui_.gbOK1;
    const QGroupBox* out2 = ui_.gbOK2;
    std::vector<Field> fields;
    if (isFuel(typeCode_)) {
        // edLevel_beg has its own limit: its three characters let 300 be typed, while the check is
        // given 0xFF, which is 255. The entries with 0 are checked as decimal numbers.
        fields = {{ui_.edPeriod_Off, ui_.Label4, config::kPeriodLimit},
                  {ui_.edPeriod_Enable, ui_.Label21, config::kPeriodLimit},
                  {ui_.edEnPerDriver, ui_.Label2, config::kPeriodLimit},
                  {ui_.edLevel_beg, ui_.Label13, 0xFF},
                  {ui_.edCoeff_I_L, ui_.Label22, 0},
                  {ui_.edLitrsKlapan, ui_.lbLitrsKlapan, 0}};
    } else {
        fields = {{ui_.teValue_1_OK1, ui_.lbValue_1_OK1, config::kOutputValueLimit},
                  {ui_.teValue_2_OK1, ui_.lbValue_2_OK1, config::kOutputValueLimit},
                  {ui_.teValue_1_OK2, ui_.lbValue_1_OK2, config::kOutputValueLimit},
                  {ui_.teValue_2_OK2, ui_.lbValue_2_OK2, config::kOutputValueLimit}};
    }
    // isHidden() is true for a field hidden by itself, not for one whose tab is merely out of
    // sight, so a save started from another tab still checks the page.
    for (const Field& f : fields) {
        // A field the layout does not show (an output value its mode does not use) could
        // not be mended by the user.
        if (f.edit->isHidden()) continue;
        const std::string text = f.edit->text().toStdString();
        const bool good = !text.empty() && (f.wholeLimit > 0
                                                ? config::holdsWholeNumber(text, f.wholeLimit)
                                                : config::holdsDecimalNumber(text));
        if (good) continue;
        QString caption = f.caption->text().simplified();
        // The output's values share their captions: the group tells which output.
        if (!isFuel(typeCode_))
            caption = (out1->isAncestorOf(f.edit) ? out1 : out2)->title() + ": " + caption;
        const std::string name = caption.toStdString();
        const std::string message = text.empty()       ? config::valueExpected(name)
                                    : f.wholeLimit > 0 ? config::wholeNumberExpected(name, f.wholeLimit)
                                                       : config::decimalNumberExpected(name);
        f.edit->setFocus();
        f.edit->selectAll();
        if (showWarning)
            showWarning(QString::fromUtf8(app::tr2("Внимание !!!", "Warning")),
                        QString::fromStdString(message));
        return false;
    }
    return true;
}

// With no baseline there is nothing to compare. With a baseline but no image the device is away,
// and the answer kept by deviceLeaving stands in, since a block built without the image could
// differ for reasons other than the user's edits.
bool SettingsController::hasUnsavedEdits() const {
    if (!pageSaved_) return false;
    if (!image_) return unsavedAtLoss_;
    const bool userStringEdited = userStringRead_ && userStringSaved_ &&
                                  ui_.teUserString->text().toStdString() != *userStringSaved_;
    return userStringEdited || blockFromPage() != *pageSaved_;
}

void SettingsController::saveClick() {
    save();
}

bool SettingsController::save() {
    if (!numberFieldsHoldNumbers()) return false;
    DeviceController* device = form_.device();
    if (!device) {
        config::requireConnected(false, form_.log());
        return false;
    }
    // What comes from widgets is copied here, on the GUI thread, because Qt widgets must not be
    // touched from the job. What belongs to the session is filled in by the job itself, when it
    // runs.
    config::SaveConfigInput in;
    in.block = blockFromPage();
    in.image = image_;
    in.password = protection_.passwordContext();
    in.userString = userStringToSave();
    in.setClockAfter = ui_.cbSetSave->isChecked();
    device->runOperation<config::SaveConfigResult>(
        this,
        [in](session::DeviceSession& s, app::Log& log) mutable {
            in.deviceConnected = s.state().deviceConnected;
            in.typeCode = s.identity().typeCode;
            in.pcSpeedIndex = s.speedIndex();
            in.deviceAddress = s.address();
            in.password.protectionSupported = s.state().protectionSupported;
            const auto r = config::saveConfiguration(s.link(), s.clock(), log, in);
            // Both take effect before the next poll can run.
            if (r.cardFormatChanged) forgetNewCards(s);
            if (r.addressChanged) s.state().linkUp = false;
            return r;
        },
        [this, block = in.block, userString = in.userString](config::SaveConfigResult r) {
            // This comes before saved(), whose saveFinished signal may lead a listener to ask
            // hasUnsavedEdits: the identifier just written must already be the saved one.
            if (userString && r.userStringWritten == true) userStringSaved_ = *userString;
            saved(block, r);
        });
    return true;
}

// Sent and written are separate outcomes. If the block went out but does not count as written,
// image_ still follows what was sent or read back, while pageSaved_ stays, so the page goes on
// being compared with its earlier state.
void SettingsController::saved(const config::DeviceConfig& block,
                               const config::SaveConfigResult& r) {
    protection_.unlocked(r.unlock);
    if (r.blockSent) {
        // What the device holds now, when it was read back: a field it did not take is not
        // what the next save compares with.
        image_ = r.readBack ? *r.readBack : block;
        pushPollOptions();
    }
    // The block is the one captured when the save started, so a field changed while the job ran
    // still counts as unsaved.
    if (r.written) pageSaved_ = block;
    // An identifier that went with the save and was not taken is still the user's only
    // copy: the save is not done.
    emit saveFinished(r.written && r.userStringWritten != false);
}

void SettingsController::setTimeClick() {
    DeviceController* device = form_.device();
    if (!device) {
        config::requireConnected(false, form_.log());
        return;
    }
    device->runOperation<bool>(
        this,
        [](session::DeviceSession& s, app::Log& log) {
            return config::setDeviceClock(s.link(), s.clock(), log,
                                          {s.state().deviceConnected, s.speedIndex()});
        },
        [](bool) {});
}

void SettingsController::pushPollOptions() {
    DeviceController* device = form_.device();
    if (!device) return;
    session::PollOptions o;
    o.legacyChecked = ui_.cbLegacy->isChecked();
    o.oldVrfcChecked = ui_.cbOldVRFC->isChecked();
    o.conversionFactor = fields_->pulseFactor();
    const auto* fuel = image_ ? std::get_if<config::FuelConfig>(&*image_) : nullptr;
    // The offset is the one in the image, not the one chosen on the page, so a new time zone
    // counts for the polls once it is saved. A reader gives 0.
    o.timeZoneHours = fuel ? fuel->timeOffset : 0;
    device->setPollOptions(o);
}

}  // namespace zr::gui
