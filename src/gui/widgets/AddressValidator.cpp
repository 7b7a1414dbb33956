/*
 * The pattern must match the whole text, and it accepts an empty field so that the user can clear
 * it.
 */
#include "gui/widgets/AddressValidator.h"

#include <QRegularExpressionValidator>

namespace zr::gui {

QValidator* makeAddressValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), parent);
}

}  // namespace zr::gui
