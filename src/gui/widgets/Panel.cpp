/*
 * A framed label that turns a left button release into a clicked signal.
 */
#include "gui/widgets/Panel.h"

#include <QMouseEvent>

namespace zr::gui {

Panel::Panel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(22);
    setContentsMargins(4, 0, 4, 0);
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the panel and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace zr::gui
