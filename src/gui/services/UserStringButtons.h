#pragma once

#include <QObject>

namespace zr::gui {

class ProtectionController;
class TForm1;

// The identifier string's buttons on the Protection page: read the device's identifier
// into the settings page's field, and write the field to the device (a protected device
// is unlocked with the password the Protection page holds).
class UserStringButtons : public QObject {
    Q_OBJECT
  public:
    UserStringButtons(TForm1& form, ProtectionController& protection, QObject* parent);

  signals:
    // The field now holds the identifier the device gave.
    void readFromDevice();

  private:
    void readClick();
    void writeClick();

    TForm1& form_;
    ProtectionController& protection_;
};

}  // namespace zr::gui
