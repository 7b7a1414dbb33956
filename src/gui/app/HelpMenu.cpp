#include "gui/app/HelpMenu.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "core/app/Language.h"
#include "core/net/HelpFile.h"
#include "gui/app/TForm1.h"

namespace zr::gui {

namespace {
QString text(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}
}  // namespace

HelpMenu::HelpMenu(TForm1& form)
    : QObject(&form),
      form_(form),
      log_(this, [&form](const QString& line, int colour) { form.ColorLog(line, colour); }) {
    connect(form.menu.N6, &QAction::triggered, this, &HelpMenu::N6Click);
    connect(form.menu.N8, &QAction::triggered, this, &HelpMenu::N8Click);
}

HelpMenu::~HelpMenu() {
    cancel_ = true;
    if (download_.joinable()) download_.join();
}

void HelpMenu::N6Click() {
    const std::filesystem::path help = net::helpFilePath(form_.programFolder());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(help, ec)) {
        form_.ColorLog(text("Обновите справку с сервера", "Update the help file from the server"),
                       app::kLogSuccess);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string()))))
        form_.ColorLog(
            text("Нет программы для просмотра справки", "No program to show the help file"),
            app::kLogError);
}

void HelpMenu::N8Click() {
    if (download_.joinable()) return;
    form_.menu.N8->setEnabled(false);
    download_ =
        std::thread([this, folder = form_.programFolder(), host = form_.servers().helpHost] {
            net::HelpUpdateOptions options;
            options.cancel = &cancel_;
            net::updateHelpFile(folder, host, log_, options);
            QMetaObject::invokeMethod(this, &HelpMenu::downloadEnded, Qt::QueuedConnection);
        });
}

void HelpMenu::downloadEnded() {
    download_.join();
    form_.menu.N8->setEnabled(true);
    emit downloadFinished();
}

}  // namespace zr::gui
