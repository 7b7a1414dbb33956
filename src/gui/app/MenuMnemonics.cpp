#include "gui/app/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace zr::gui {

namespace {

// Set on a menu already watched, so that it is never watched twice.
constexpr const char* kKeepsMnemonics = "zrKeepsMnemonics";

bool cyrillic(QChar c) {
    return c.script() == QChar::Script_Cyrillic;
}

// The position of the letter to mark in `text`, or -1.
int chooseLetter(const QString& text, const QSet<QChar>& taken) {
    QChar first;
    for (QChar c : text)
        if (c.isLetter()) {
            first = c;
            break;
        }
    if (first.isNull()) return -1;
    const bool wantCyrillic = cyrillic(first);
    auto free = [&](int i) { return text[i].isLetter() && !taken.contains(text[i].toLower()); };
    auto wordStart = [&](int i) { return i == 0 || !text[i - 1].isLetterOrNumber(); };
    // Best first: a word's first letter in the caption's script, then any letter in it,
    // then a word's first letter, then any letter at all.
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < text.size(); ++i) {
            if (!free(i)) continue;
            if (pass < 2 && cyrillic(text[i]) != wantCyrillic) continue;
            if ((pass == 0 || pass == 2) && !wordStart(i)) continue;
            return i;
        }
    }
    return -1;
}

}  // namespace

QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            out += text[i];  // "&&" is one literal "&", "&x" is x marked
        } else {
            out += text[i];
        }
    }
    return out;
}

void assignMnemonics(const QList<QAction*>& actions) {
    QSet<QChar> taken;
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        QString plain = withoutMnemonic(action->text());
        // A literal "&" of the caption is written twice in a menu text.
        plain.replace('&', "&&");
        const int at = chooseLetter(plain, taken);
        if (at >= 0) {
            taken.insert(plain[at].toLower());
            plain.insert(at, '&');
        }
        if (plain != action->text()) action->setText(plain);
    }
}

void keepMenuMnemonics(QMenuBar* bar) {
    assignMnemonics(bar->actions());
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu || menu->property(kKeepsMnemonics).toBool()) continue;
        menu->setProperty(kKeepsMnemonics, true);
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [menu] { assignMnemonics(menu->actions()); });
        assignMnemonics(menu->actions());
    }
}

}  // namespace zr::gui
