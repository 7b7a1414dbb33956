#pragma once

class QComboBox;
class QWidget;

namespace zr::gui {

// The items a list has as designed (Russian), by the list's object name.
void addDesignedItems(QComboBox* box);

// The captions of the main window as designed: the Russian texts of the caption table,
// with the designed captions where they differ from it. The caption pass then puts the
// texts of the current language over them.
void applyDesignedCaptions(QWidget* root);

}  // namespace zr::gui
