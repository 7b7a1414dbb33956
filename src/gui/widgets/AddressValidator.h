#pragma once

class QObject;
class QValidator;

namespace zr::gui {

// The key filter of the Modbus address fields: up to two hexadecimal digits; other
// keys are dropped without a word.
QValidator* makeAddressValidator(QObject* parent);

}  // namespace zr::gui
