#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "core/app/Language.h"

class QAction;
class QMenuBar;

namespace zr::gui {

// The language menu: "Русский" and "English" as radio items. Choosing the other
// language stores it in the settings file and starts the program anew in it; the
// captions of a running program never change language.
class LanguageMenu : public QObject {
    Q_OBJECT
  public:
    LanguageMenu(QMenuBar* bar, std::filesystem::path settingsFile, QObject* parent = nullptr);

    QAction* russian() const { return russian_; }
    QAction* english() const { return english_; }

    // Starts the program again with these arguments; false when it could not be started.
    std::function<bool(const QStringList& arguments)> startProgram;
    // The words the program was started with: the new one starts in the same mode.
    QStringList arguments;
    // Runs the switch when nothing unsaved stands in its way (the program ends with
    // it); without it the switch runs at once.
    std::function<void(std::function<void()> switchNow)> beforeRestart;
    // Shows an error box; tests watch it instead.
    std::function<void(const QString& title, const QString& text)> showError;

    void choose(app::Language lang);

  signals:
    // The new instance runs: this one ends now.
    void restartStarted();

  private:
    void markCurrent();
    void switchTo(app::Language lang);

    std::filesystem::path settingsFile_;
    QAction* russian_;
    QAction* english_;
};

}  // namespace zr::gui
