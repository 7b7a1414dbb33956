// The main window's controls and how they sit.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "gui/app/DesignedCaptions.h"
#include "gui/app/LogPanel.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwarePage.h"
#include "gui/services/ProtectionPage.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/PortFields.h"

namespace zr::gui {

namespace {

// The window as designed, 955 x 670 with its menu, is its smallest size.
constexpr int kWindowWidth = 955;
constexpr int kWindowHeight = 670;
// The log's height in the window as designed.
constexpr int kLogHeight = 72;

QTimer* namedTimer(QObject* owner, const char* name, int intervalMs, bool singleShot) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

}  // namespace

void TForm1::buildWindow() {
    menu = buildMainMenu(menuBar());
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    column->addWidget(buildDeviceBar());

    pcCardControl = named<QTabWidget>("pcCardControl");
    cardsPage = new CardsPage;
    settingsPage = new SettingsPage;
    firmwarePage = new FirmwarePage;
    protectionPage = new ProtectionPage;
    for (QWidget* page :
         std::initializer_list<QWidget*>{cardsPage, settingsPage, firmwarePage, protectionPage})
        pcCardControl->addTab(page, QString());
    column->addWidget(pcCardControl);

    mLog = new LogPanel;
    mLog->setFixedHeight(kLogHeight);
    column->addWidget(mLog, 1);
    column->addWidget(buildPortRow());
    setCentralWidget(central);
    setMinimumSize(kWindowWidth, kWindowHeight);
    resize(kWindowWidth, kWindowHeight);

    Timer1 = namedTimer(this, "Timer1", 500, true);
    Timer2 = namedTimer(this, "Timer2", 200, false);
    Timer3 = namedTimer(this, "Timer3", 50, false);
    Timer4 = namedTimer(this, "Timer4", 1000, false);
    applyDesignedCaptions(this);
}

void TForm1::keepPagesAtDesignedHeight() {
    // Until the window is first laid out the log keeps its designed height, so the pages
    // get the height of the window as designed plus whatever it was made taller. From
    // then on the pages keep the designed height and the log takes the rest.
    if (mLog->minimumHeight() != mLog->maximumHeight()) return;
    pcCardControl->setFixedHeight(pcCardControl->height() - (height() - kWindowHeight));
    mLog->setMinimumHeight(kLogHeight);
    mLog->setMaximumHeight(QWIDGETSIZE_MAX);
}

QWidget* TForm1::buildDeviceBar() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    bar.rbVEDA = named<QRadioButton>("rbVEDA");
    bar.rbVRFC = named<QRadioButton>("rbVRFC");
    bar.rbVEDA->setChecked(true);
    bar.Panel1 = named<Panel>("Panel1");
    bar.Panel2 = named<Panel>("Panel2");
    bar.pDevice_Type = named<Panel>("pDevice_Type");
    bar.Panel1->setMinimumWidth(120);
    bar.Panel2->setMinimumWidth(120);
    row->addWidget(bar.rbVEDA);
    row->addWidget(bar.rbVRFC);
    row->addStretch();
    row->addWidget(bar.Panel1);
    row->addWidget(bar.Panel2);
    row->addWidget(bar.pDevice_Type, 1);
    return strip;
}

QWidget* TForm1::buildPortRow() {
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    port.Label17 = named<QLabel>("Label17");
    port.cbListComPorts = named<QComboBox>("cbListComPorts");
    // A port the system does not list (a simulator's pty, a by-id link) can be typed.
    port.cbListComPorts->setEditable(true);
    port.cbListComPorts->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for a network address (rfc2217://10.100.200.30:4001).
    port.cbListComPorts->setMinimumWidth(250);
    port.Label18 = named<QLabel>("Label18");
    // The designed reader family answers at F0.
    port.edModbusAddr = makeAddressField("edModbusAddr", "F0", 36);
    port.Label8 = named<QLabel>("Label8");
    port.cbBaudRate = makeSpeedList("cbBaudRate");
    port.Label10 = named<QLabel>("Label10");
    port.cbFormatPort = named<QComboBox>("cbFormatPort");
    addDesignedItems(port.cbFormatPort);
    port.cbFormatPort->setCurrentIndex(0);
    port.cbSearch = named<QComboBox>("cbSearch");
    addDesignedItems(port.cbSearch);
    port.cbSearch->setCurrentIndex(0);
    port.ProgressBar1 = named<QProgressBar>("ProgressBar1");
    port.ProgressBar1->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{
             port.Label17, port.cbListComPorts, port.Label18, port.edModbusAddr, port.Label8,
             port.cbBaudRate, port.Label10, port.cbFormatPort})
        row->addWidget(w);
    row->addStretch();
    // The search and the progress of long operations share a second line.
    auto* second = new QHBoxLayout;
    second->addWidget(port.cbSearch);
    second->addWidget(port.ProgressBar1, 1);
    second->addStretch();
    column->addLayout(second);
    return strip;
}

}  // namespace zr::gui
