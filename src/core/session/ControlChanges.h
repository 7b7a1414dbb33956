#pragma once

#include <string>
#include <vector>

namespace zr::session {

// A change to one control of the main window, named by its object name. The session
// decides what the window shows for a device; the window only applies the list, so the
// rules stay here where they can be tested without a screen.
struct ControlChange {
    enum class What {
        Visible,   // flag
        Enabled,   // flag
        Checked,   // flag
        Text,      // text: caption, panel or edit text
        ItemText,  // text of list item `index`
        Select,    // select list item `index`
        Colour,    // log colour code of a panel's font: 0 black, 2 green
    };
    std::string object;
    What what = What::Visible;
    bool flag = false;
    std::string text;
    int index = 0;

    bool operator==(const ControlChange&) const = default;
};

using ControlChanges = std::vector<ControlChange>;

// Small builders so that tables of changes read like the rules they come from.
inline ControlChange show(std::string object, bool visible = true) {
    return {std::move(object), ControlChange::What::Visible, visible, {}, 0};
}
inline ControlChange hide(std::string object) { return show(std::move(object), false); }
inline ControlChange enable(std::string object, bool enabled = true) {
    return {std::move(object), ControlChange::What::Enabled, enabled, {}, 0};
}
inline ControlChange check(std::string object, bool checked = true) {
    return {std::move(object), ControlChange::What::Checked, checked, {}, 0};
}
inline ControlChange setText(std::string object, std::string text) {
    return {std::move(object), ControlChange::What::Text, false, std::move(text), 0};
}
inline ControlChange setItemText(std::string object, int index, std::string text) {
    return {std::move(object), ControlChange::What::ItemText, false, std::move(text), index};
}
inline ControlChange select(std::string object, int index) {
    return {std::move(object), ControlChange::What::Select, false, {}, index};
}
inline ControlChange setColour(std::string object, int colour) {
    return {std::move(object), ControlChange::What::Colour, false, {}, colour};
}

// The last change a list makes to one property of one control, if any.
const ControlChange* findChange(const ControlChanges& changes, const std::string& object, ControlChange::What what);

}  // namespace zr::session
