#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/config/ConfigReader.h"
#include "core/config/ConfigWriter.h"
#include "core/config/DeviceConfig.h"
#include "gui/widgets/WarningBox.h"

namespace zr::session {
struct ConnectedDevice;
}

namespace zr::gui {

class FieldEditors;
class OutputEditors;
class ProtectionController;
class TForm1;
struct SettingsPageUi;

// The settings page at work: it shows the configuration read at connection, keeps the
// block last read or written (the image), runs the page's editors, and saves the page,
// sets the device clock and hands the identifier string on, each as a job of the device
// thread whose result is applied here.
class SettingsController : public QObject {
    Q_OBJECT
  public:
    SettingsController(TForm1& form, ProtectionController& protection);

    // The connection sequence read the device: fill the page from what it read.
    void deviceConnected(const session::ConnectedDevice& device);
    // The device is about to be cleared from the window: remember what the user left in
    // the controls the loss handling resets, for the same device coming back.
    void deviceLeaving();
    // The device is gone: what was read from it no longer counts.
    void deviceLost();
    // No device answers: the page serves the family the radio buttons chose.
    void offlineFamily(std::uint8_t typeCode);
    // The caption pass put new texts on the page: the output editors follow.
    void captionsApplied();

    OutputEditors& outputs() { return *outputs_; }
    // Refusals of the page's input (a field that holds no number of its kind).
    ShowWarning showWarning;

    // The block a save would write, built from the page on top of the image.
    config::DeviceConfig blockFromPage() const;
    // The number fields a save writes hold numbers of their kinds, none left empty;
    // otherwise the user is told which field is wrong, it gets the focus, and false comes
    // back.
    bool numberFieldsHoldNumbers();

    // The page holds edits not written to the device: it differs from what it showed
    // when it was filled from the device or last saved to it; while the device is away,
    // when it did as the device went.
    bool hasUnsavedEdits() const;
    // The page's save, as btSaveConfig makes it: true when the write went to the device
    // thread (saveFinished follows), false when it was refused before (a field that holds
    // no number, no device), which the user was told.
    bool save();

  signals:
    // A save ended; `written`: the device took the block.
    void saveFinished(bool written);

  private:
    std::optional<std::string> userStringToSave() const;
    void saveClick();
    void setTimeClick();
    void saved(const config::DeviceConfig& block, const config::SaveConfigResult& result);
    void pushPollOptions();
    void fillFromDevice(const config::ReadConfigResult& read);
    void restoreLeftAtLoss();

    // The controls the loss handling resets, as the user left them.
    struct LeftAtLoss {
        int modeOK1 = 0;
        int modeOK2 = 0;
        int devMode = 0;
        int modBusSpeed = -1;
        int formatModbus = -1;
        QString userString;
        bool userStringRead = false;
    };

    TForm1& form_;
    const SettingsPageUi& ui_;
    ProtectionController& protection_;
    OutputEditors* outputs_;
    FieldEditors* fields_;

    // The device now connected, or the offline family.
    std::uint8_t typeCode_ = 0;
    bool wiegandInterface_ = false;
    bool hasUserString_ = false;
    // The identifier in the field came from this device: only then does a save write it
    // back, or it would replace the device's text with whatever the field holds.
    bool userStringRead_ = false;
    std::optional<config::DeviceConfig> image_;
    // The page holds what the last identified device sent (or what the user made of it).
    bool pageFromDevice_ = false;
    std::optional<LeftAtLoss> leftAtLoss_;
    // The block the page made when it last matched the device. Compared with the page,
    // not with the device's image: the fields show some values rounded.
    std::optional<config::DeviceConfig> pageSaved_;
    // The identifier as the device last sent or took it: a different text in the field is
    // an unsaved edit like a changed field of the page.
    std::optional<std::string> userStringSaved_;
    bool unsavedAtLoss_ = false;
};

}  // namespace zr::gui
