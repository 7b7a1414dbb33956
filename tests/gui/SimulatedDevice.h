#pragma once

// A simulated device on a pty, offered to the window as an extra port, and the main
// window with the device session behind it.
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "GuiFixture.h"
#include "core/app/Language.h"
#include "core/config/ConfigRegisters.h"
#include "core/config/DeviceConfig.h"
#include "gui/app/DeviceController.h"
#include "gui/app/LogPanel.h"
#include "gui/app/SessionHooks.h"
#include "gui/config/SettingsController.h"
#include "sim/Behaviours.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace zr::test {

// At 115200 bit/s, the speed the window is set to by openDeviceWindow.
struct SimulatedDevice {
    explicit SimulatedDevice(std::uint8_t type, std::uint8_t caps = 0x01,
                             const std::function<void(sim::DeviceSetup&)>& adjust = {})
        : device(setup(type, caps, adjust)) {
        sim::installBehaviours(device, platform::Clock::system());
        endpoint = std::make_unique<sim::PtyEndpoint>(device, sim::PtyEndpoint::Options{});
        qputenv("ZRCONF_EXTRA_PORTS", QByteArray::fromStdString(endpoint->path()));
    }
    ~SimulatedDevice() { qunsetenv("ZRCONF_EXTRA_PORTS"); }

    static sim::DeviceSetup setup(std::uint8_t type, std::uint8_t caps,
                                  const std::function<void(sim::DeviceSetup&)>& adjust) {
        sim::DeviceSetup s;
        s.typeCode = type;
        s.caps = caps;
        s.version = sim::defaultVersion(type);
        s.line = {115200, platform::FrameFormat::N1};
        if (adjust) adjust(s);
        return s;
    }

    // The configuration block the device holds now.
    config::DeviceConfig block() {
        const auto layout = config::blockLayoutOf(device.typeCode());
        const auto length = config::blockLength(device.typeCode());
        const auto bytes = device.withMemory([&](sim::RegisterMemory& m) {
            return m.bytes(config::kRegConfig, static_cast<std::uint16_t>(length / 2));
        });
        return *config::decodeConfig(layout, bytes);
    }
    void setBlock(const config::DeviceConfig& block) {
        device.withMemory([&](sim::RegisterMemory& m) {
            m.setBytes(config::kRegConfig, config::encodeConfig(block));
        });
    }
    std::vector<std::uint8_t> bytes(std::uint16_t first, std::uint16_t count) {
        return device.withMemory([&](sim::RegisterMemory& m) { return m.bytes(first, count); });
    }

    sim::VirtualDevice device;
    std::unique_ptr<sim::PtyEndpoint> endpoint;
};

// The window in `language`, its port row at the simulator's speed, shown: the link
// restart starts at once.
inline std::unique_ptr<gui::TForm1> openDeviceWindow(const GuiHome& home, app::Language language) {
    home.writeSettings(QString("[COMMON]\r\nLanguage=%1\r\n[COMUNICATION]\r\nBaudIndex=4\r\n")
                           .arg(language == app::Language::English ? "English" : "Russian"));
    auto form =
        std::make_unique<gui::TForm1>(app::StartOptions{}, std::make_unique<gui::SessionHooks>());
    form->show();
    return form;
}

// Waits until the window has shown a connected device (the page filled from it). Made
// before what leads to the connection, so that none is missed.
class ConnectionWatch {
  public:
    explicit ConnectionWatch(gui::TForm1& form)
        : spy_(form.device(), &gui::DeviceController::deviceConnected) {}
    bool wait(int timeoutMs = 8000) { return spy_.count() > 0 || spy_.wait(timeoutMs); }

  private:
    QSignalSpy spy_;
};

// Waits until every job posted to the device thread so far has run and its result has
// been applied in the window.
inline bool settle(gui::TForm1& form, int timeoutMs = 5000) {
    bool done = false;
    QObject guard;
    form.device()->runOperation<int>(
        &guard, [](session::DeviceSession&, app::Log&) { return 0; },
        [&done](int) { done = true; });
    return QTest::qWaitFor([&done] { return done; }, timeoutMs);
}

inline QString logText(gui::TForm1& form) {
    return form.mLog->toPlainText();
}

// The log lines that are exactly `text`, with the colour each was shown in.
inline QList<QColor> logLines(gui::TForm1& form, const QString& text) {
    QList<QColor> colours;
    for (QTextBlock b = form.mLog->document()->begin(); b.isValid(); b = b.next())
        if (b.text() == text) colours << b.begin().fragment().charFormat().foreground().color();
    return colours;
}

// The window on a device whose configuration names the window's speed, so that it keeps
// answering after a save, with the settings page's message boxes kept in `boxes`;
// nullptr when the device was not connected.
inline std::unique_ptr<gui::TForm1> openSavingWindow(const GuiHome& home, SimulatedDevice& sim,
                                                     app::Language language, QStringList& boxes) {
    auto block = sim.block();
    std::visit([&](auto& b) { b.port = {sim.device.address(), 4, 0}; }, block);
    sim.setBlock(block);
    auto form = openDeviceWindow(home, language);
    form->settingsController->showWarning = [&boxes](const QString&, const QString& text) {
        boxes << text;
    };
    if (!ConnectionWatch(*form).wait()) return nullptr;
    return form;
}

// Offers these simulated devices' ports to the window, the first one chosen at start.
inline void offerPorts(std::initializer_list<const SimulatedDevice*> devices) {
    QStringList paths;
    for (const SimulatedDevice* d : devices) paths << QString::fromStdString(d->endpoint->path());
    qputenv("ZRCONF_EXTRA_PORTS", paths.join(':').toLocal8Bit());
}

}  // namespace zr::test
