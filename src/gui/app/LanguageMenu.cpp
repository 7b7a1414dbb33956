/*
 * Builds the language menu and carries a choice through to a restart. A click reaches choose,
 * which either restores the check mark or leads to switchTo, directly or through beforeRestart.
 * The switch sets the language, stores it and then starts the new instance; restartStarted is
 * emitted only if that start succeeded.
 */
#include "gui/app/LanguageMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "core/app/CaptionTable.h"
#include "core/app/Settings.h"
#include "gui/app/Restart.h"

namespace zr::gui {

LanguageMenu::LanguageMenu(QMenuBar* bar, std::filesystem::path settingsFile, QObject* parent)
    : QObject(parent), settingsFile_(std::move(settingsFile)) {
    auto* menu = new QMenu(QString::fromUtf8("Язык / Language"), bar);
    menu->setObjectName(app::kLanguageMenu);
    menu->menuAction()->setObjectName(app::kLanguageMenu);
    bar->addMenu(menu);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    russian_ = menu->addAction(QString::fromUtf8("Русский"));
    russian_->setObjectName(app::kLanguageRussian);
    english_ = menu->addAction("English");
    english_->setObjectName(app::kLanguageEnglish);
    for (QAction* a : {russian_, english_}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    markCurrent();
    connect(russian_, &QAction::triggered, this, [this] { choose(app::Language::Russian); });
    connect(english_, &QAction::triggered, this, [this] { choose(app::Language::English); });

    // Default actions; both are public members, so they can be replaced after construction.
    startProgram = [](const QStringList& arguments) { return restartProgram(arguments); };
    showError = [](const QString& title, const QString& text) {
        QMessageBox::critical(nullptr, title, text);
    };
}

// Checking an action from code emits toggled but not triggered, so this does not lead back into
// choose.
void LanguageMenu::markCurrent() {
    (app::language() == app::Language::English ? english_ : russian_)->setChecked(true);
}

void LanguageMenu::choose(app::Language lang) {
    if (lang == app::language()) {
        markCurrent();  // a click on the checked item of an exclusive group changes nothing
        return;
    }
    if (beforeRestart) {
        // The mark stays on the language in use until the switch happens.
        markCurrent();
        // The switch is handed over as a callback: if it is never called, language, settings and
        // check mark all stay as they were.
        beforeRestart([this, lang] { switchTo(lang); });
        return;
    }
    switchTo(lang);
}

// The order matters: the setting is written before the new program starts, so that it can read the
// new choice. A failed write is only warned about, and the restart is still tried.
void LanguageMenu::switchTo(app::Language lang) {
    app::setLanguage(lang);
    markCurrent();
    std::string error;
    if (!app::writeLanguageSetting(settingsFile_, lang, &error))
        qWarning("zrconf: cannot store the language: %s", error.c_str());
    // An empty startProgram counts as a failed start and ends in the error box.
    if (startProgram && startProgram(arguments)) {
        emit restartStarted();
        return;
    }
    // The captions stay as they are; every text chosen from now on is in the new language.
    showError(QString::fromUtf8(app::tr2("Ошибка", "Error")),
              QString::fromUtf8(app::tr2("Не удалось перезапустить приложение после смены языка.",
                                         "Failed to restart the application after changing the "
                                         "language.")));
}

}  // namespace zr::gui
