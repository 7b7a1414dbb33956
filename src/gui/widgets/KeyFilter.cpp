/*
 * Turns each key press into a character code and asks the accepting function about it; a refused
 * key is swallowed before the field sees it.
 */
#include "gui/widgets/KeyFilter.h"

#include <QKeyEvent>

namespace zr::gui {

KeyFilter::KeyFilter(QObject* parent, Accepts accepts)
    : QObject(parent), accepts_(std::move(accepts)) {}

void KeyFilter::install(QObject* field, Accepts accepts) {
    field->installEventFilter(new KeyFilter(field, std::move(accepts)));
}

char32_t KeyFilter::keyCode(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return 0;
    if (key == Qt::Key_Backspace) return 8;
    // This comes before the text is read, so a Ctrl letter has its code whatever text the event
    // carries: C gives 67 - 65 + 1 = 3.
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char32_t>(key - Qt::Key_A + 1);
    const QString text = event.text();
    if (text.isEmpty()) return 0;
    // A character outside the basic plane arrives as two UTF-16 units and is joined into one code.
    return text.at(0).isHighSurrogate() && text.size() > 1
               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
               : text.at(0).unicode();
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const char32_t key = keyCode(*static_cast<QKeyEvent*>(event));
        if (key != 0 && !accepts_(key)) return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zr::gui
