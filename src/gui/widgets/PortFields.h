#pragma once

class QComboBox;
class QLineEdit;

namespace zr::gui {

// The fields both RS-485 rows share: the port row of the window (the PC's side) and the
// device's own row on the settings page.

// A Modbus address field: up to two hexadecimal digits; other keys are dropped without
// a word.
QLineEdit* makeAddressField(const char* objectName, const char* designedText, int width);

// A speed list with the five speeds, "19200" chosen as designed.
QComboBox* makeSpeedList(const char* objectName);

}  // namespace zr::gui
