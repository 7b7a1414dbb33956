#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "core/app/StartOptions.h"
#include "gui/app/DeviceHooks.h"
#include "gui/app/TForm1.h"

namespace zr::test {

// Every test gets a program folder and a home of its own: "CR.ini", its Documents
// folder and the instance lock all live there.
class GuiHome {
  public:
    GuiHome();
    ~GuiHome();

    std::filesystem::path path() const;
    std::filesystem::path settingsFile() const;
    std::filesystem::path documents() const;
    void writeSettings(const QString& text) const;
    QString readSettings() const;

  private:
    QTemporaryDir dir_;
};

// Counts what the window asks of the device session.
struct CountingHooks : gui::DeviceHooks {
    int linkRestarts = 0;
    int polls = 0;
    int familyClicks = 0;
    void linkRestart(gui::TForm1& form) override;
    void pollTick(gui::TForm1&) override { ++polls; }
    void familyClicked(gui::TForm1&) override { ++familyClicks; }
};

std::unique_ptr<gui::TForm1> makeForm(const app::StartOptions& options = {},
                                      CountingHooks** hooks = nullptr);

}  // namespace zr::test
