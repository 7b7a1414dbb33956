#pragma once

#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/app/Log.h"
#include "core/app/Settings.h"
#include "core/app/StartOptions.h"
#include "core/app/ValueTables.h"
#include "gui/app/DeviceHooks.h"
#include "gui/app/MainMenu.h"
#include "gui/widgets/WarningBox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QShortcut;
class QTabWidget;
class QTimer;

namespace zr::gui {

class CardsController;
class CardsPage;
class DeviceChangeWatch;
class EventLogControl;
class FirmwareController;
class FirmwarePage;
class HelpMenu;
class IoTestButton;
class LanguageMenu;
class LogPanel;
class Panel;
class QuitGuard;
class ProtectionController;
class ProtectionPage;
class ScanDialog;
class SettingsController;
class ScriptExportMenu;
class FleetMenu;
class SettingsPage;
class TagWriteController;
class TForm2;

// The strip above the pages: the family buttons and the device's serial, version, type.
struct DeviceBarUi {
    QRadioButton* rbVEDA;
    QRadioButton* rbVRFC;
    Panel* Panel1;  // serial number; a click shows or hides cbOld
    Panel* Panel2;  // firmware version
    Panel* pDevice_Type;
};

// The port row under the log.
struct PortRowUi {
    QLabel* Label17;
    QComboBox* cbListComPorts;
    QLabel* Label18;
    QLineEdit* edModbusAddr;
    QLabel* Label8;
    QComboBox* cbBaudRate;
    QLabel* Label10;
    QComboBox* cbFormatPort;
    QComboBox* cbSearch;
    QProgressBar* ProgressBar1;
};

// The main window. It owns all state of a run that the window shows: the settings read
// at start, the device address, the timers, the log. Device work plugs in through
// DeviceHooks.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(const app::StartOptions& options, std::unique_ptr<DeviceHooks> hooks = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, by page.
    MainMenuUi menu;
    DeviceBarUi bar;
    PortRowUi port;
    QTabWidget* pcCardControl;
    CardsPage* cardsPage;
    SettingsPage* settingsPage;
    FirmwarePage* firmwarePage;
    ProtectionPage* protectionPage;
    LogPanel* mLog;
    LanguageMenu* languageMenu;
    // The settings and Protection pages at work.
    SettingsController* settingsController;
    ProtectionController* protectionController;
    FirmwareController* firmwareController;
    CardsController* cardsController;
    // The tag display and production writing; the help menu.
    TagWriteController* tagWriter;
    HelpMenu* helpMenu;
    // Asks before the program ends with an unsaved card list or settings.
    QuitGuard* quitGuard;
    // The event log (download, erase, viewer) and the input/output test.
    EventLogControl* eventLog;
    IoTestButton* ioTest;
    ScriptExportMenu* scriptExport;  // MODBUS1
    ScanDialog* scanDialog;          // the search list's "Scan the line"
    FleetMenu* fleetMenu;            // back up, restore and compare the device
    QTimer* Timer1;  // link restart, 500 ms after the last reason for one
    QTimer* Timer2;  // identification attempt or new-card poll, every 200 ms
    QTimer* Timer3;  // search for a device stuck in its loader, every 50 ms
    QTimer* Timer4;  // update-server store refresh, 1 s after start, then every 10 min

    // Appends a line to the log in the colour of the code (0 black, 1 red, 2 green).
    void ColorLog(const QString& text, int colour);
    app::Log& log();

    bool writeMode() const { return writeMode_; }
    std::uint8_t deviceAddress() const { return deviceAddress_; }
    void setDeviceAddress(std::uint8_t address) { deviceAddress_ = address; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    std::filesystem::path settingsFile() const;
    const std::string& userName() const { return userName_; }
    const QString& passwordFolder() const { return passwordFolder_; }
    const app::ServerSettings& servers() const { return servers_; }
    const app::ValueTables& valueTables() const { return valueTables_; }
    const std::string& rememberedPort() const { return rememberedPort_; }
    // Network ports used before, the latest first; offered after the local ports.
    const std::vector<std::string>& networkPorts() const { return networkPorts_; }
    // A network port's connection came up: it joins those offered from now on.
    void networkPortOpened(const std::string& name);
    // How the window shows a refusal (the port box's); tests record it instead.
    ShowWarning showWarning;

    // Fills the port box with the ports of this computer and selects the remembered one.
    void listPorts();
    // A device came or went: the link restarts 500 ms after the last such notice.
    void deviceTreeChanged();
    // The address and speed search of the search list: the port row it started from
    // goes into "CR.ini" while it runs, so a run that ends mid-search keeps the
    // settings that were in force; a device it found is kept.
    void addressSearchStarted();
    void addressSearchEnded();
    // The search list's entry "Stop search" and the Escape key: the search ends at its
    // next exchange and the port row returns to what it was.
    void stopAddressSearch();
    // The search and the I/O test choose between two captions in the caption pass.
    void setSearchRunning(bool running) { searchRunning_ = running; }
    void setIoTestRunning(bool running) { ioTestRunning_ = running; }
    bool ioTestRunning() const { return ioTestRunning_; }

    void setDecoderWindow(TForm2* decoder) { decoder_ = decoder; }
    DeviceHooks& hooks() { return *hooks_; }
    // The device thread's controller, or none when the window runs without a device.
    DeviceController* device() { return hooks_->controller(); }
    // A run that only takes pictures leaves the settings file as it found it.
    void setWritesSettingsAtExit(bool writes) { writesSettings_ = writes; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;
#endif

  private:
    void buildWindow();
    QWidget* buildDeviceBar();
    QWidget* buildPortRow();
    void connectControls();
    void FormCreate();
    void FormShow();
    void runCaptionPass();
    void readSettings();
    void writeSettings();
    // Tells the user at start when the settings cannot be saved at the end.
    void checkSettingsWritable();
    void familyButtonClick();
    void Panel1Click();
    void DecClick();
    void Timer1Timer();
    void Timer4Timer();
    void portChosen(const QString& name);
    // A name typed into the port box and confirmed: refused with a message when it can
    // be no port (a network address written wrong), else chosen.
    void portTyped(const QString& name);

    void searchEntryChosen(int index);
    void showAddressSearchRunning(bool running);
    void keepPagesAtDesignedHeight();

    // The port row's values as "CR.ini" keeps them.
    struct PortRowValues {
        QString addr;
        int baudIndex = 0;
        int formatIndex = 0;
    };

    app::StartOptions options_;
    std::unique_ptr<DeviceHooks> hooks_;
    DeviceChangeWatch* deviceWatch_ = nullptr;
    TForm2* decoder_ = nullptr;
    std::filesystem::path programFolder_;
    std::string userName_;
    app::MainFormValues mainFormAtStart_;
    app::ServerSettings servers_;
    app::ValueTables valueTables_;
    std::string rememberedPort_;
    std::vector<std::string> networkPorts_;
    QString passwordFolder_;
    std::uint8_t deviceAddress_ = 0xF0;
    bool writeMode_ = false;
    bool searchRunning_ = false;
    bool addressSearchRunning_ = false;
    int searchMode_ = 0;
    std::optional<PortRowValues> portRowBeforeSearch_;
    QShortcut* escapeStopsSearch_ = nullptr;
    bool ioTestRunning_ = false;
    bool workerStarted_ = false;
    bool writesSettings_ = true;
};

}  // namespace zr::gui
