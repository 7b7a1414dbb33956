#pragma once

#include <QObject>

#include "core/session/ControlChanges.h"

namespace zr::gui {

// Applies the session's control changes to a window: each change names a control by its
// object name (a widget, a menu action, or a page of a tab widget). Controls the window
// does not have are skipped: a list may name controls of every family.
class ControlApplier {
public:
    explicit ControlApplier(QObject* window) : window_(window) {}

    void apply(const session::ControlChanges& changes) const;
    void apply(const session::ControlChange& change) const;

private:
    QObject* window_;
};

}  // namespace zr::gui
