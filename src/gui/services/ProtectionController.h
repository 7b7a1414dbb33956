#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "core/protection/PasswordRules.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionCommands.h"

namespace zr::session {
struct ConnectedDevice;
}

namespace zr::gui {

class TForm1;
struct ProtectionPageUi;

// The Protection page at work: the level box and the set button, the password field with
// its key filter and checks, generation and hiding of the password, the request and
// response keys and their clipboard buttons, and the commands, each run on the device
// thread. It holds the current password, which every operation that unlocks the device
// takes from passwordContext().
class ProtectionController : public QObject {
    Q_OBJECT
  public:
    explicit ProtectionController(TForm1& form);

    // What an operation needs to unlock the device, as the page stands now. Whether the
    // device supports protection is for the device thread to fill in when the job runs.
    protection::PasswordContext passwordContext() const;
    const std::string& currentPassword() const { return currentPassword_; }

    // The level read at identification, and the serial number that names the password
    // files.
    void deviceConnected(const session::ConnectedDevice& device);
    // An operation unlocked the device: the level it read and the current password after.
    void unlocked(const protection::UnlockResult& result);

  private:
    void connectControls();
    void showLevel(std::uint16_t level);
    void applyCommand(const protection::ProtectionCommandResult& result);
    template <typename Job>
    void runCommand(Job job);
    void setProtectionClick();
    void eraseProtectionClick();
    void requestClick();
    void hashEraseClick();
    void generateClick();
    void passwordFieldChanged();
    void passwordFieldLeft();
    void paintPasswordField(protection::FieldBackground background);

    TForm1& form_;
    const ProtectionPageUi& ui_;
    std::string currentPassword_;
    std::uint32_t serial_ = 0;
};

}  // namespace zr::gui
