/*
 * Takes a picture of the main window for each tab and one of the decoder window, then puts back
 * the current tab and the decoder's visibility.
 */
#include "gui/app/Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include "gui/app/TForm1.h"
#include "gui/scripts/TForm2.h"

namespace zr::gui {

QStringList saveScreenshots(TForm1& main, TForm2& decoder, const QString& folder) {
    QStringList failed;
    QDir().mkpath(folder);
    QTabWidget* tabs = main.pcCardControl;
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        const bool hidden = !tabs->isTabVisible(i);
        // A hidden page is shown just for its picture and hidden again right after it.
        tabs->setTabVisible(i, true);
        tabs->setCurrentIndex(i);
        const QString file = QDir(folder).filePath(tabs->widget(i)->objectName() + ".png");
        // A failure is noted and the loop goes on, so the other pages are still saved.
        if (!main.grab().save(file)) failed << file;
        if (hidden) tabs->setTabVisible(i, false);
    }
    tabs->setCurrentIndex(current);
    const bool shown = decoder.isVisible();
    decoder.show();
    const QString file = QDir(folder).filePath(decoder.objectName() + ".png");
    if (!decoder.grab().save(file)) failed << file;
    decoder.setVisible(shown);
    return failed;
}

}  // namespace zr::gui
