/*
 * Scans the whole list because a later change overrides an earlier one; the pointer returned
 * refers into the caller's list.
 */
#include "core/session/ControlChanges.h"

namespace zr::session {

const ControlChange* findChange(const ControlChanges& changes, const std::string& object, ControlChange::What what) {
    const ControlChange* last = nullptr;
    for (const auto& c : changes)
        if (c.object == object && c.what == what) last = &c;
    return last;
}

}  // namespace zr::session
