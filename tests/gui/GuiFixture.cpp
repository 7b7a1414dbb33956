/*
 * Gives a GUI test a throwaway home by pointing the program's environment variables at a temporary
 * directory, and builds main windows whose device hooks count the calls they get. A GuiHome has to
 * exist, with its settings written, before makeForm() builds a window that should use them, and
 * has to outlive that window.
 */
#include "GuiFixture.h"

#include <QFile>

namespace zr::test {

GuiHome::GuiHome() {
    const QByteArray home = dir_.path().toUtf8();
    qputenv("ZRCONF_HOME", home);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qunsetenv("ZRCONF_EXTRA_PORTS");
}

GuiHome::~GuiHome() {
    qunsetenv("ZRCONF_HOME");
}

std::filesystem::path GuiHome::path() const {
    return dir_.path().toStdString();
}

std::filesystem::path GuiHome::settingsFile() const {
    return path() / "CR.ini";
}

std::filesystem::path GuiHome::documents() const {
    return path() / "Documents";
}

void GuiHome::writeSettings(const QString& text) const {
    QFile file(QString::fromStdString(settingsFile().string()));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

QString GuiHome::readSettings() const {
    QFile file(QString::fromStdString(settingsFile().string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void CountingHooks::linkRestart(gui::TForm1& form) {
    ++linkRestarts;
    DeviceHooks::linkRestart(form);
}

std::unique_ptr<gui::TForm1> makeForm(const app::StartOptions& options, CountingHooks** hooks) {
    auto counting = std::make_unique<CountingHooks>();
    // Taken before the move: the form owns the hooks, so the caller's pointer is good only while
    // the form lives.
    if (hooks) *hooks = counting.get();
    return std::make_unique<gui::TForm1>(options, std::move(counting));
}

}  // namespace zr::test
