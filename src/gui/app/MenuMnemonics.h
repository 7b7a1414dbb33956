#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenuBar;

namespace zr::gui {

// The menus' keyboard mnemonics (Alt+letter), in whichever language the captions are.
// Captions come from the caption table and the family layout without marks; the marks
// are put in here, so the captions stay exactly those texts apart from one "&".

// Gives each action of one menu level a letter of its own caption that no other action
// of the level uses: the first letter of a word if one is free, else any other letter,
// preferring the script of the caption's first letter (so a Russian caption gets a
// Russian letter). Old marks are dropped first; an action without a free letter gets none.
void assignMnemonics(const QList<QAction*>& actions);

// Marks the bar's menus now, and every menu's items each time the menu opens, so that
// captions changed later (the family layout) get their marks as well.
void keepMenuMnemonics(QMenuBar* bar);

// A caption without its mnemonic mark ("&&" stays a literal "&").
QString withoutMnemonic(const QString& text);

}  // namespace zr::gui
