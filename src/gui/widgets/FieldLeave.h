#pragma once

#include <QObject>
#include <functional>

namespace zr::gui {

// Runs `left` each time `field` loses the keyboard focus: the checks a field makes when
// the user leaves it, whether or not its text changed.
void onFieldLeft(QObject* field, std::function<void()> left);

}  // namespace zr::gui
