#pragma once

#include <QRect>

namespace zr::test {

// The screens of the offscreen GUI tests (see GuiTestMain.cpp): the primary one of a
// usual desk, and beside it a small one of 1024 x 768 where windows must still fit.
inline const QRect kDeskScreen(0, 0, 1920, 1080);
inline const QRect kSmallScreen(1920, 0, 1024, 768);

}  // namespace zr::test
