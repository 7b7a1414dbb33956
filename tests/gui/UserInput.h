#pragma once

// What a user does to the page's controls, as the controls see it.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QWidget>

namespace zr::test {

// The user picks an entry of a list.
inline void choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The user picks a mode in an output's list, whose entries carry their mode numbers.
inline void chooseMode(QComboBox* list, int mode) {
    choose(list, list->findData(mode));
}

// The user leaves a field for another control.
inline void leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

inline bool shown(const QWidget* w) {
    return !w->isHidden();
}

}  // namespace zr::test
