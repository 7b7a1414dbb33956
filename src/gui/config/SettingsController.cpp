#include "gui/config/SettingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <numeric>

#include "core/config/ConnectionGuard.h"
#include "core/config/DeviceClock.h"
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

SettingsController::SettingsController(TForm1& form, ProtectionController& protection)
    : QObject(&form),
      form_(form),
      ui_(form.settingsPage->ui),
      protection_(protection),
      outputs_(new OutputEditors(ui_, this)),
      fields_(new FieldEditors(ui_, this)) {
    typeCode_ = form.bar.rbVRFC->isChecked() ? link::kTypeDoze : link::kTypeVaza;
    outputs_->showWarning = errorBoxOver(&form);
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

void SettingsController::deviceConnected(const session::ConnectedDevice& d) {
    typeCode_ = d.identity.typeCode;
    wiegandInterface_ = d.identity.caps & link::kCapWiegand;
    hasUserString_ = isFuel(typeCode_) && d.features.protection && d.features.userString;
    userStringRead_ = false;
    const config::ReadConfigResult& read = d.config;
    if (read.ok()) {
        image_ = read.image;
        if (read.pulseFactor) fields_->setPulseFactor(*read.pulseFactor);
        if (read.fuelPage) showFuelPage(ui_, *read.fuelPage);
        if (read.readerPage) showReaderPage(ui_, *read.readerPage);
        if (read.userString) {
            ui_.teUserString->setText(QString::fromStdString(*read.userString));
            userStringRead_ = hasUserString_;
        }
    }
    if (isFuel(typeCode_)) fields_->fuelOrderChanged();
    fields_->cardFormatChanged();
    if (read.readerPage) outputs_->rebuildBoth();
}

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

void SettingsController::saveClick() {
    DeviceController* device = form_.device();
    if (!device) {
        config::requireConnected(false, form_.log());
        return;
    }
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
        [this, block = in.block](config::SaveConfigResult r) { saved(block, r); });
}

void SettingsController::saved(const config::DeviceConfig& block,
                               const config::SaveConfigResult& r) {
    protection_.unlocked(r.unlock);
    if (!r.blockSent) return;
    image_ = block;
    pushPollOptions();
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
    o.timeZoneHours = fuel ? fuel->timeOffset : 0;
    device->setPollOptions(o);
}

}  // namespace zr::gui
