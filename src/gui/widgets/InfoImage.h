#pragma once

#include <QLabel>

namespace zr::gui {

// The small "i" beside a check box whose hint explains it in detail.
QLabel* makeInfoImage(const char* objectName);

}  // namespace zr::gui
