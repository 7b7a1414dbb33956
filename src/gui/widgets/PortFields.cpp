/*
 * Creates the address field and speed list with their limits and starting values already set; both
 * come without a parent, so the caller's layout has to take them.
 */
#include "gui/widgets/PortFields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "gui/widgets/Named.h"

namespace zr::gui {

QLineEdit* makeAddressField(const char* objectName, const char* designedText, int width) {
    auto* field = named<QLineEdit>(objectName, designedText);
    field->setMaxLength(2);
    field->setFixedWidth(width);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), field));
    return field;
}

QComboBox* makeSpeedList(const char* objectName) {
    auto* list = named<QComboBox>(objectName);
    list->addItems({"9600", "19200", "38400", "57600", "115200"});
    // Index 1 is "19200", so the order of the items above matters.
    list->setCurrentIndex(1);
    return list;
}

}  // namespace zr::gui
