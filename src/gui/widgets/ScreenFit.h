#pragma once

class QWidget;

namespace zr::gui {

// Every time `window` is shown it fits into the available area of its screen (the area
// without the desktop's panels): a size remembered from a larger screen, or a window
// designed wider than a small one, would otherwise leave controls out of reach. It
// shrinks to the area, never below its minimum size, and moves so that its frame lies
// inside, title bar first. A window that was never placed opens centred over `over`
// (its parent's window when not given), on the screen the user works on.
// Calling it again for the same window only changes `over`.
void keepOnScreen(QWidget* window, QWidget* over = nullptr);

// The fitting itself, once, now.
void fitIntoScreen(QWidget* window, const QWidget* over = nullptr);

}  // namespace zr::gui
