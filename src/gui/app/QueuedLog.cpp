/*
 * Turns each log line into a queued call that carries its own copies of text and callback.
 */
#include "gui/app/QueuedLog.h"

#include <QMetaObject>

namespace zr::gui {

void QueuedLog::write(const std::string& text, int colour) {
    QMetaObject::invokeMethod(
        context_,
        [show = show_, line = QString::fromStdString(text), colour] { show(line, colour); },
        Qt::QueuedConnection);
}

}  // namespace zr::gui
