#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace zr::gui {

struct OffscreenScreen {
    QString name;
    QRect geometry;
};

// When the environment chose the offscreen platform (QT_QPA_PLATFORM=offscreen, no
// options), gives the application about to be created these screens, the first the
// primary one; Qt's own offscreen screen is 800 x 800, smaller than the main window. The
// description goes into a file in `folder`, which must live until the application exists. False,
// with nothing changed, when it cannot be written. Any other platform is left alone.
bool drawOffscreenOn(const std::vector<OffscreenScreen>& screens, const QString& folder);

}  // namespace zr::gui
