/*
 * Brings the main window to life and turns its events into calls on DeviceHooks, which does the
 * device work. FormCreate builds the controls, wires them, reads the settings and creates the
 * controllers; FormShow then starts the worker and Timer1. Timer1 is the single way to a link
 * restart: showing the window, a new port and a device notice all start it, and its timeout sets
 * the polling timers going. An address search is tracked by a running flag and a saved copy of the
 * port row, which together tell a search that was asked for from one that has begun. Closing
 * passes through the quit guard, and the destructor saves the settings.
 */
#include "gui/app/TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/app/VersionCaption.h"
#include "core/link/PortMessages.h"
#include "core/platform/NetworkAddress.h"
#include "core/platform/Paths.h"
#include "core/platform/PortList.h"
#include "core/platform/UserName.h"
#include "gui/app/CaptionPass.h"
#include "gui/app/DeviceChangeWatch.h"
#include "gui/app/HelpMenu.h"
#include "gui/app/LanguageMenu.h"
#include "gui/app/LogPanel.h"
#include "gui/app/MenuMnemonics.h"
#include "gui/app/QuitGuard.h"
#include "gui/app/ScanDialog.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/cards/TagWriteController.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwareController.h"
#include "gui/firmware/FirmwarePage.h"
#include "gui/scripts/ScriptExportMenu.h"
#include "gui/services/FleetMenu.h"
#include "gui/scripts/TForm2.h"
#include "gui/services/EventLogControl.h"
#include "gui/services/IoTestButton.h"
#include "gui/services/ProtectionController.h"
#include "gui/services/ProtectionPage.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ScreenFit.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zr::gui {

namespace {
// Timer4 after its first tick: the update server is asked again every ten minutes.
constexpr int kUpdateRefreshMs = 600000;

QString chosen(const app::TextPair& pair) {
    return QString::fromUtf8(app::tr2(pair.ru, pair.en));
}
}  // namespace

// With no hooks given, a plain DeviceHooks stands in, so hooks_ is never null and the calls
// through it need no check.
TForm1::TForm1(const app::StartOptions& options, std::unique_ptr<DeviceHooks> hooks,
               QWidget* parent)
    : QMainWindow(parent),
      options_(options),
      hooks_(hooks ? std::move(hooks) : std::make_unique<DeviceHooks>()) {
    setObjectName("TForm1");
    setWindowTitle("VRFCConf");
    // Set before FormCreate, so that code run while the window is built already has a way to show
    // a warning.
    showWarning = errorBoxOver(this);
    FormCreate();
    keepOnScreen(this);
}

TForm1::~TForm1() {
    // The child widgets are deleted later, by the base class destructor, so the controls can still
    // be read here.
    if (writesSettings_) writeSettings();
}

std::filesystem::path TForm1::settingsFile() const {
    return programFolder_ / app::kSettingsFileName;
}

void TForm1::ColorLog(const QString& text, int colour) {
    mLog->ColorLog(text, colour);
}

app::Log& TForm1::log() {
    return mLog->sink();
}

void TForm1::FormCreate() {
    // Must come before readSettings and the language menu, because settingsFile() is built on this
    // folder.
    programFolder_ = platform::programFolder();
    userName_ = platform::userDisplayName();
    buildWindow();
    connectControls();

    // The signals are already connected, so an address text that changes from here on also updates
    // deviceAddress_. Checking a family button from code does not emit clicked, so
    // familyButtonClick does not run for it.
    readSettings();
    // Until a device answers, the window is laid out for the checked family button; the
    // Protection tab belongs to the fuel controllers.
    pcCardControl->setTabVisible(pcCardControl->indexOf(protectionPage), bar.rbVRFC->isChecked());
    valueTables_ = app::chooseValueTables();
    mLog->clear();
    checkSettingsWritable();

    // Both output lists offer every mode; each item carries its mode number, so that a
    // mode hidden later never changes what the others stand for.
    for (QComboBox* list : {settingsPage->ui.cbModeOK1, settingsPage->ui.cbModeOK2}) {
        list->clear();
        for (int mode = 0; mode < app::kOutputModeCount; ++mode)
            list->addItem(QString::fromStdString(valueTables_.outputModeNames[mode]), mode);
        list->setCurrentIndex(0);
    }

    const SettingsPageUi& s = settingsPage->ui;
    s.gbVEDA->show();
    s.gbVRFC->hide();
    s.cbLegacy->hide();
    s.lbId_M->hide();
    s.pId_M->hide();
    cardsPage->ui.cbWhithFamily->show();

    s.ImageInfo->setToolTip(chosen(app::kReverseIdHint));
    s.cbInverse->setToolTip(chosen(app::kReverseIdHint));
    s.ImageOldFormat->setToolTip(chosen(app::kOldFormatHint));
    s.cbOldVRFC->setToolTip(chosen(app::kOldFormatHint));

    // The order matters: the settings, cards and event log objects each take a reference to the
    // protection controller, so it has to exist first.
    protectionController = new ProtectionController(*this);
    settingsController = new SettingsController(*this, *protectionController);
    firmwareController = new FirmwareController(*this);
    cardsController = new CardsController(*this, *protectionController);
    tagWriter = new TagWriteController(*this);
    helpMenu = new HelpMenu(*this);
    eventLog = new EventLogControl(*this, *protectionController, this);
    ioTest = new IoTestButton(*this, this);
    scriptExport = new ScriptExportMenu(*this);
    quitGuard = new QuitGuard(*this);
    scanDialog = new ScanDialog(*this);
    fleetMenu = new FleetMenu(*this);

    languageMenu = new LanguageMenu(menuBar(), settingsFile(), this);
    // A language switch restarts the program, so it goes through the same guard as closing. The
    // switch is handed over as a function and runs when the guard calls it.
    languageMenu->beforeRestart = [this](std::function<void()> switchNow) {
        quitGuard->whenSafeToEnd(std::move(switchNow));
    };
    for (const std::string& word : options_.arguments)
        languageMenu->arguments << QString::fromLocal8Bit(word.c_str());
    connect(languageMenu, &LanguageMenu::restartStarted, this, &QWidget::close);
    // Comes last because the pass uses the settings controller and the servers' support address,
    // and tells the hooks as well.
    runCaptionPass();
}

void TForm1::runCaptionPass() {
    valueTables_ = app::chooseValueTables();
    CaptionState state;
    state.ioTestRunning = ioTestRunning_;
    state.searchRunning = searchRunning_;
    state.supportEmail = QString::fromStdString(servers_.supportEmail);
    // The gui:: prefix is needed: inside the class the plain name finds this method, not the free
    // function. Column fitting follows the pass because it depends on the new titles.
    gui::runCaptionPass(this, valueTables_, state);
    keepMenuMnemonics(menuBar());
    cardsPage->fitColumnsToTitles();
    setWindowTitle(QString::fromStdString(app::versionCaption()));
    settingsController->captionsApplied();
    hooks_->captionsApplied(*this);
}

void TForm1::showEvent(QShowEvent* event) {
    // Laid out by now, not on the screen yet.
    keepPagesAtDesignedHeight();
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not reset the page and timers. A show from the program after a hide does
    // run FormShow again.
    if (!event->spontaneous()) FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The end is already agreed, so the guard is not asked a second time.
    if (quitGuard->ending()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The guard lets the window close at once (nothing unsaved, Discard, a saved file),
    // or later, when the settings write it waits for succeeded: then by closing it again.
    auto asking = std::make_shared<bool>(true);
    // Both flags are shared pointers because the callback may run after this method has returned.
    // Called during whenSafeToEnd, it finds asking true and only sets endNow, and the event is
    // accepted below. Called later, it finds asking false and starts a new close. If it is never
    // called, the window stays open.
    auto endNow = std::make_shared<bool>(false);
    quitGuard->whenSafeToEnd([this, asking, endNow] {
        if (*asking)
            *endNow = true;
        else
            close();
    });
    *asking = false;
    if (*endNow)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void TForm1::FormShow() {
    writeMode_ = false;
    menu.Dec->setVisible(false);
    writeMode_ = options_.writeMode;
    menu.Dec->setVisible(options_.decoderMenu);
    setWindowTitle(QString::fromStdString(app::versionCaption()));
    pcCardControl->setCurrentIndex(0);
    // The timeout is delivered by the event loop, so startWorker below is called before the first
    // linkRestart even though the timer starts here.
    Timer1->start();
    cardsPage->ui.cbOld->hide();
    cardsPage->ui.cbOld->setChecked(false);
    settingsPage->ui.gbIdWrite->hide();
    // The card table starts with its title row and one blank row; no new cards yet.
    cardsPage->clearCardList();
    // FormShow can run more than once, but the worker is started only the first time.
    if (!workerStarted_) {
        workerStarted_ = true;
        hooks_->startWorker(*this);
    }
}

void TForm1::connectControls() {
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, [this] { hooks_->pollTick(*this); });
    connect(Timer3, &QTimer::timeout, this, [this] { hooks_->searchProbeTick(*this); });
    connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);

    deviceWatch_ = new DeviceChangeWatch(this);
    connect(deviceWatch_, &DeviceChangeWatch::portsChanged, this, &TForm1::deviceTreeChanged);

    connect(bar.rbVEDA, &QRadioButton::clicked, this, &TForm1::familyButtonClick);
    connect(bar.rbVRFC, &QRadioButton::clicked, this, &TForm1::familyButtonClick);
    connect(bar.Panel1, &Panel::clicked, this, &TForm1::Panel1Click);
    connect(menu.Exit1, &QAction::triggered, this, &QWidget::close);
    connect(menu.Dec, &QAction::triggered, this, &TForm1::DecClick);

    // activated fires for the user's choice only. Code can therefore refill these lists or set
    // their index without reopening the port or starting a search.
    connect(port.cbListComPorts, &QComboBox::activated, this,
            [this](int index) { portChosen(port.cbListComPorts->itemText(index)); });
    connect(port.cbListComPorts->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { portTyped(port.cbListComPorts->currentText()); });
    // textChanged also fires for setText, which is how familyButtonClick changes the address. Text
    // that does not parse, such as a half-typed one, leaves the last good address in force.
    connect(port.edModbusAddr, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (auto address = app::parseAddressText(text.toStdString())) {
            deviceAddress_ = *address;
            hooks_->addressChanged(*this);
        }
    });
    connect(port.cbBaudRate, &QComboBox::activated, this,
            [this] { hooks_->lineSettingsChanged(*this); });
    connect(port.cbFormatPort, &QComboBox::activated, this,
            [this] { hooks_->lineSettingsChanged(*this); });
    connect(port.cbSearch, &QComboBox::activated, this, &TForm1::searchEntryChosen);
    escapeStopsSearch_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escapeStopsSearch_, &QShortcut::activated, this, &TForm1::stopAddressSearch);
    // Needs the shortcut created just above. It starts disabled, so Escape is not taken by this
    // window while no search runs.
    showAddressSearchRunning(false);
    connect(protectionPage, &ProtectionPage::passwordFolderEdited, this,
            [this](const QString& folder) { passwordFolder_ = folder; });
}

// Starting a running timer begins its interval again. Each link restart therefore also puts off
// the next update check: by one second before Timer4's first tick, by ten minutes after it.
void TForm1::Timer1Timer() {
    hooks_->linkRestart(*this);
    Timer2->start();
    Timer4->start();
}

void TForm1::Timer4Timer() {
    hooks_->updateStoreTick(*this);
    Timer4->setInterval(kUpdateRefreshMs);
}

// Plugging in one device can raise several notices. Notices at 0, 200 and 400 ms give a single
// restart, at 900 ms.
void TForm1::deviceTreeChanged() {
    Timer1->stop();
    Timer1->start();
}

#ifdef Q_OS_WIN
// The message is only observed and still goes to the base class. If the same change is also
// reported by deviceWatch_, the countdown merely starts again.
bool TForm1::nativeEvent(const QByteArray& type, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DEVICECHANGE && msg->wParam == 7 /* DBT_DEVNODES_CHANGED */)
        deviceTreeChanged();
    return QMainWindow::nativeEvent(type, message, result);
}
#endif

void TForm1::listPorts() {
    const std::vector<std::string> extras = platform::extraPorts();
    const std::vector<std::string> names = platform::listPortsWithExtras();
    QComboBox* box = port.cbListComPorts;
    box->clear();
    for (const auto& name : names) box->addItem(QString::fromStdString(name));
    // The index is worked out from the same names list that filled the box, so it matches the
    // box's rows.
    box->setCurrentIndex(platform::choosePort(names, rememberedPort_, extras));
}

void TForm1::searchEntryChosen(int index) {
    if (index == app::kStopSearchEntry) {
        stopAddressSearch();
        return;
    }
    if (index == app::kScanLineEntry) {
        // The list goes on naming the search that ran last; the scan has its dialog.
        port.cbSearch->setCurrentIndex(searchMode_);
        scanDialog->openFromList();
        return;
    }
    // One long operation on the line at a time.
    scanDialog->stopScan();
    searchMode_ = index;
    // Marked as running before the hook is called, so that the search can be stopped while it is
    // still waiting to begin.
    showAddressSearchRunning(true);
    hooks_->searchChosen(*this, index);
}

void TForm1::stopAddressSearch() {
    // The list goes on naming the search that ran, not the command.
    port.cbSearch->setCurrentIndex(searchMode_);
    // Escape is disabled when idle, but the list entry leads here too, so the check keeps the hook
    // from being called without a search.
    if (!addressSearchRunning_) return;
    hooks_->stopSearch(*this);
    // A search that had not begun yet never will; one that has reports its end.
    if (!portRowBeforeSearch_) showAddressSearchRunning(false);
}

void TForm1::showAddressSearchRunning(bool running) {
    addressSearchRunning_ = running;
    escapeStopsSearch_->setEnabled(running);
    if (auto* items = qobject_cast<QStandardItemModel*>(port.cbSearch->model()))
        if (QStandardItem* stop = items->item(app::kStopSearchEntry)) stop->setEnabled(running);
}

void TForm1::addressSearchStarted() {
    showAddressSearchRunning(true);
    // Having this copy is also the sign that the search has really begun; stopAddressSearch then
    // leaves the running flag to addressSearchEnded.
    portRowBeforeSearch_ = PortRowValues{port.edModbusAddr->text(), port.cbBaudRate->currentIndex(),
                                         port.cbFormatPort->currentIndex()};
}

void TForm1::addressSearchEnded() {
    showAddressSearchRunning(false);
    portRowBeforeSearch_.reset();
}

void TForm1::portChosen(const QString& name) {
    // The search would go on with the old port: it ends, and the new port opens.
    if (addressSearchRunning_) stopAddressSearch();
    scanDialog->portChanged();
    // Stored before the hook is called, so the hook can read the new name through
    // rememberedPort().
    rememberedPort_ = name.toStdString();
    ColorLog(QString::fromUtf8(app::tr2("Изменение порта", "Port changed")), app::kLogInfo);
    hooks_->portChosen(*this);
    Timer1->start();
}

void TForm1::portTyped(const QString& typed) {
    const QString name = typed.trimmed();
    // A refused name returns before anything changes: the remembered port, a running search and
    // the link stay as they are.
    if (const auto bad = platform::checkPortName(name.toStdString())) {
        showWarning(windowTitle(),
                    QString::fromStdString(link::portNameProblemText(*bad, name.toStdString()) +
                                           "\n\n" + link::networkPortRule()));
        return;
    }
    portChosen(name);
}

void TForm1::networkPortOpened(const std::string& name) {
    app::rememberNetworkPort(networkPorts_, name);
}

void TForm1::familyButtonClick() {
    // The hook runs before the address changes, so deviceAddress() still gives the old value
    // there. Setting edModbusAddr below then updates it through textChanged, unless the text is
    // already the same.
    hooks_->familyClicked(*this);
    const bool reader = bar.rbVEDA->isChecked();
    const QString address = reader ? "F0" : "D0";
    settingsPage->ui.edModBusAddrCR->setText(address);
    port.edModbusAddr->setText(address);
    // The identifier string exists on fuelling controllers only.
    settingsPage->ui.teUserString->setVisible(!reader);
    settingsPage->ui.Label31->setVisible(!reader);
}

void TForm1::Panel1Click() {
    QCheckBox* old = cardsPage->ui.cbOld;
    // isHidden tells whether the box itself was hidden. isVisible would also be false whenever
    // another tab is in front, and the click would then show the box instead of toggling it.
    old->setVisible(old->isHidden());
}

void TForm1::DecClick() {
    // The decoder window is handed in through setDecoderWindow; until then the menu entry does
    // nothing.
    if (!decoder_) return;
    // It opens over this window, on the screen the user works on.
    keepOnScreen(decoder_, this);
    decoder_->show();
    decoder_->raise();
    decoder_->activateWindow();
    // The decoder opens on the family checked in the main window, at each click, replacing what
    // was selected there before.
    if (bar.rbVRFC->isChecked())
        decoder_->ui.cbTypeDevice->setCurrentIndex(1);
    else if (bar.rbVEDA->isChecked())
        decoder_->ui.cbTypeDevice->setCurrentIndex(0);
}

}  // namespace zr::gui
