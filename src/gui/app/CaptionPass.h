#pragma once

#include <QString>

class QWidget;

namespace zr::app {
struct ValueTables;
}

namespace zr::gui {

// The states that choose between two captions at the moment of the pass.
struct CaptionState {
    bool ioTestRunning = false;
    bool searchRunning = false;
    QString supportEmail;
};

// Puts the texts of the current language on every caption, hint, column title and list
// of the main window, in the order of the caption table, then the search button's
// caption. The two output-mode lists take the names of `tables`, their selection
// untouched.
void runCaptionPass(QWidget* root, const app::ValueTables& tables, const CaptionState& state);

}  // namespace zr::gui
