/*
 * The QPointer becomes null if the parent is deleted first; the box then opens without a parent.
 */
#include "gui/widgets/WarningBox.h"

#include <QMessageBox>
#include <QPointer>

namespace zr::gui {

ShowWarning errorBoxOver(QWidget* parent) {
    QPointer<QWidget> over(parent);
    return [over](const QString& caption, const QString& text) {
        QMessageBox::critical(over.data(), caption, text);
    };
}

}  // namespace zr::gui
