/*
 * Connects the help menu's three actions to their handlers and runs the help download without
 * holding up the window. Opening the file and showing the About box happen directly in the click
 * handlers. A download runs on its own std::thread, logs through the queued log and finally queues
 * a call back to this object, which joins the thread and enables the item again. The joinable
 * state of that thread doubles as the "download in progress" flag.
 */
#include "gui/app/HelpMenu.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QtGlobal>
#include <filesystem>

#include "core/app/Language.h"
#include "core/app/VersionCaption.h"
#include "core/net/HelpFile.h"
#include "core/platform/Paths.h"
#include "gui/app/TForm1.h"
#include "zr/BuildDate.h"
#include "zr/Version.h"

namespace zr::gui {

namespace {
QString text(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}
}  // namespace

// The form becomes the QObject parent, and its menu actions must already exist because they are
// connected here.
HelpMenu::HelpMenu(TForm1& form)
    : QObject(&form),
      form_(form),
      log_(this, [&form](const QString& line, int colour) { form.ColorLog(line, colour); }) {
    connect(form.menu.N6, &QAction::triggered, this, &HelpMenu::N6Click);
    connect(form.menu.N8, &QAction::triggered, this, &HelpMenu::N8Click);
    connect(form.menu.miAbout, &QAction::triggered, this, &HelpMenu::aboutClick);
    // The guarded pointer turns null once the form is gone, so a copy of this function that
    // outlives it opens a box without a parent.
    showAbout = [over = QPointer<QWidget>(&form)](const QString& title, const QString& body) {
        QMessageBox box(QMessageBox::Information, title, body, QMessageBox::Ok, over.data());
        // Paths are shown as they are and can be copied.
        box.setTextFormat(Qt::PlainText);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    };
}

HelpMenu::~HelpMenu() {
    // The flag is raised before the join so that the wait can be short. The join itself is
    // required: destroying a std::thread that is still joinable terminates the program. A
    // completion call still queued for this object is dropped by Qt, so nothing joins twice.
    cancel_ = true;
    if (download_.joinable()) download_.join();
}

void HelpMenu::N6Click() {
    const std::filesystem::path help = net::helpFilePath(form_.programFolder());
    std::error_code ec;
    // With the error code overload a failed lookup does not throw; it reads as "no such file" and
    // leads to the same message.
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
    // The thread stays joinable after its work is done, until downloadEnded joins it. Assigning a
    // new thread over a joinable one would terminate the program, so a click in that gap is
    // ignored too.
    if (download_.joinable()) return;
    form_.menu.N8->setEnabled(false);
    download_ =
        std::thread([this, folder = form_.programFolder(), host = form_.servers().helpHost] {
            net::HelpUpdateOptions options;
            options.cancel = &cancel_;
            net::updateHelpFile(folder, host, log_, options);
            // Queued, so that the join runs on this object's thread; a thread cannot join itself.
            QMetaObject::invokeMethod(this, &HelpMenu::downloadEnded, Qt::QueuedConnection);
        });
}

QString HelpMenu::aboutText() const {
    const auto path = [](const std::filesystem::path& p) {
        return QString::fromStdString(platform::utf8Of(p));
    };
    QString body = QString::fromStdString(app::versionCaption()) + "\n\n";
    body += text("Программа: zrconf ", "Program: zrconf ") + kVersionText + "\n";
    body += text("Дата сборки: ", "Build date: ") + kBuildDate + "\n";
    // The first value is the Qt library loaded at run time, the second the one compiled against;
    // they can differ.
    body += text("Qt: %1 (собрана с %2)", "Qt: %1 (built with %2)").arg(qVersion(), QT_VERSION_STR);
    body += "\n\n";
    body += text("Настройки: ", "Settings: ") + path(form_.settingsFile()) + "\n";
    body += text("Папка программы: ", "Program folder: ") + path(form_.programFolder()) + "\n";
    body += text("  (списки карт, журнал событий, скрипты Modbus, прошивки, справка)",
                 "  (card lists, event log, Modbus scripts, firmware, help)") +
            "\n";
    body += text("Папка паролей: ", "Password folder: ") + form_.passwordFolder();
    return body;
}

void HelpMenu::aboutClick() {
    showAbout(text("О программе", "About"), aboutText());
}

void HelpMenu::downloadEnded() {
    // Joining comes before the signal, so a slot of downloadFinished already sees downloading() as
    // false and may start the next download.
    download_.join();
    form_.menu.N8->setEnabled(true);
    emit downloadFinished();
}

}  // namespace zr::gui
