#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zr::gui {

// Shows a warning in a message box with an error icon and waits for the user to close
// it. Pages keep one as a member so that tests can put their own in its place and
// record the box instead of showing it.
using ShowWarning = std::function<void(const QString& caption, const QString& text)>;

ShowWarning errorBoxOver(QWidget* parent);

}  // namespace zr::gui
