/*
 * Takes the icon from the application's style, so a QApplication must exist first; the label has
 * no parent until the caller places it.
 */
#include "gui/widgets/InfoImage.h"

#include <QApplication>
#include <QStyle>

#include "gui/widgets/Named.h"

namespace zr::gui {

QLabel* makeInfoImage(const char* objectName) {
    auto* image = named<QLabel>(objectName);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    image->setPixmap(icon.pixmap(16, 16));
    image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return image;
}

}  // namespace zr::gui
