#pragma once

#include <QString>
#include <utility>

namespace zr::gui {

// Creates a control under the name service engineers know it by; the
// code finds controls by these names (findChild<QComboBox*>("cbDevMode")).
template <class W, class... Args>
W* named(const char* objectName, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(objectName));
    return w;
}

}  // namespace zr::gui
