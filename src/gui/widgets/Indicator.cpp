/*
 * Keeps one colour and paints it as a centred circle; setColour only schedules the repaint.
 */
#include "gui/widgets/Indicator.h"

#include <QPainter>

namespace zr::gui {

Indicator::Indicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Indicator::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void Indicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(colour_);
    // The margin keeps the outline inside: at 20 by 20 the diameter is 18, starting at 1, 1.
    const int d = qMin(width(), height()) - 2;
    p.drawEllipse((width() - d) / 2, (height() - d) / 2, d, d);
}

}  // namespace zr::gui
