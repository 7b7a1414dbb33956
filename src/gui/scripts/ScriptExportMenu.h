#pragma once

#include <QObject>

#include "gui/widgets/WarningBox.h"

namespace zr::gui {

class TForm1;

// The File menu's "Save Modbus commands" (MODBUS1): the settings page, the identifier,
// the protection level and password and the card list of the identified device, as the
// family's command script in the program folder. Talks to no device. Nothing happens
// without an identified device of either family; the device busy with a card list
// transfer (or another long operation) refuses it.
class ScriptExportMenu : public QObject {
    Q_OBJECT
  public:
    explicit ScriptExportMenu(TForm1& form);

    void MODBUS1Click();
    // A file that cannot be written is told in an error box; tests record it instead.
    ShowWarning showWarning;

  private:
    bool deviceBusy() const;

    TForm1& form_;
};

}  // namespace zr::gui
