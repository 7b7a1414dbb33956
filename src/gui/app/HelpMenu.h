#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "gui/app/QueuedLog.h"

namespace zr::gui {

class TForm1;

// The help menu: N6 opens the help file with the desktop's viewer for it, N8 downloads
// the current one from the help server on a thread of its own, so that the
// window stays responsive; the item is unavailable until that download ends. "About"
// tells the version, the build and where the program keeps its settings and files.
class HelpMenu : public QObject {
    Q_OBJECT
  public:
    explicit HelpMenu(TForm1& form);
    // A download still running is given up; the old help file stays.
    ~HelpMenu() override;

    void N6Click();
    void N8Click();
    void aboutClick();
    // The About box's text: version, build date, Qt, and the folders and files in use.
    QString aboutText() const;
    // Shows the About box; tests watch it instead.
    std::function<void(const QString& title, const QString& text)> showAbout;
    bool downloading() const { return download_.joinable(); }

  signals:
    void downloadFinished();

  private:
    void downloadEnded();

    TForm1& form_;
    QueuedLog log_;
    std::atomic<bool> cancel_{false};
    std::thread download_;
};

}  // namespace zr::gui
