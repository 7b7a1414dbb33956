#include "gui/app/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/app/Language.h"
#include "core/app/Settings.h"
#include "core/app/StartOptions.h"
#include "core/platform/IniFile.h"
#include "core/platform/Paths.h"
#include "core/platform/SingleInstance.h"
#include "gui/app/HintStyle.h"
#include "gui/app/OffscreenScreens.h"
#include "gui/app/Restart.h"
#include "gui/app/Screenshots.h"
#include "gui/app/SessionHooks.h"
#include "gui/app/TForm1.h"
#include "gui/scripts/TForm2.h"
#include "zr/Version.h"

namespace zr::gui {

namespace {

// The name of the lock that keeps a second instance from starting.
constexpr const char* kInstanceLock = "VRFCPrjBaseMutex";

// A program started by the language switch waits longer: the ending one writes its
// settings before it lets go.
platform::Millis lockWait() {
    const char* value = std::getenv(kRestartWaitVariable);
    if (!value) return platform::kSingleInstanceWait;
    const int ms = std::atoi(value);
    qunsetenv(kRestartWaitVariable);
    return platform::Millis(ms > 0 && ms <= 60000 ? ms : platform::kSingleInstanceWait.count());
}

int runWindows(QApplication& app, const app::StartOptions& options) {
    TForm1 form(options, std::make_unique<SessionHooks>());
    TForm2 decoder;
    // Closing the main window ends the program even while the decoder is open.
    decoder.setAttribute(Qt::WA_QuitOnClose, false);
    form.setDecoderWindow(&decoder);
    const bool screenshots = !options.screenshotFolder.empty();
    if (screenshots) form.setWritesSettingsAtExit(false);
    form.show();
    if (screenshots) {
        QTimer::singleShot(options.screenshotDelayMs, &form, [&] {
            const QStringList failed =
                saveScreenshots(form, decoder, QString::fromStdString(options.screenshotFolder));
            for (const QString& file : failed)
                std::fprintf(stderr, "zrconf: cannot write %s\n", qPrintable(file));
            app.exit(failed.isEmpty() ? 0 : 1);
        });
    }
    return app.exec();
}

// The program cannot run at all (its lock cannot be made): says why on standard error and,
// where someone sees the screen, in a message box, in the language of the settings.
int cannotStart(int argc, char** argv, const std::string& reason) {
    const auto settings =
        platform::IniFile::load(platform::programFolder() / app::kSettingsFileName);
    app::setLanguage(app::readSettings(settings).language);
    const std::string text =
        app::tr2("Программа не может запуститься: ", "The program cannot start: ") + reason;
    std::fprintf(stderr, "zrconf: %s\n", text.c_str());
    QApplication app(argc, argv);
    // Offscreen (tests, pictures) nobody could close the box.
    if (QGuiApplication::platformName() != "offscreen")
        QMessageBox::critical(nullptr, "zrconf", QString::fromStdString(text));
    return 1;
}

}  // namespace

int runApplication(int argc, char** argv) {
    std::string error;
    const auto options = app::parseStartOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "zrconf: %s\n%s", error.c_str(), app::kStartUsage);
        return 2;
    }
    // Answered before anything starts: no lock, no display, no settings file.
    if (options->help) {
        std::fputs(app::kStartUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("zrconf %s\n", kVersionText);
        return 0;
    }
    const bool screenshots = !options->screenshotFolder.empty();
    // Pictures show the windows at their own size, on a screen of a usual desk.
    QTemporaryDir screens;
    if (screenshots) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (screens.isValid()) drawOffscreenOn({{"desk", QRect(0, 0, 1920, 1080)}}, screens.path());
    }

    std::string lockError;
    const auto lock = platform::SingleInstance::acquire(kInstanceLock, lockWait(), &lockError);
    if (!lock && !lockError.empty()) return cannotStart(argc, argv, lockError);
    if (!lock) {
        // An ordinary second start ends silently; a picture run says why it made none.
        if (screenshots) std::fputs("zrconf: another instance is running\n", stderr);
        return screenshots ? 1 : 0;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(new HintStyle);
    try {
        return runWindows(app, *options);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "zrconf", QString::fromUtf8(e.what()));
        return 1;
    }
}

}  // namespace zr::gui
