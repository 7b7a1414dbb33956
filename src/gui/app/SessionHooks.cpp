/*
 * Joins the main window and the device controller in both directions. The short methods pass what
 * the window reports on to the device controller or the firmware controller, while connectReports
 * ties the device controller's signals to the widgets. startWorker makes those connections before
 * it starts the controller. `laidOutType_` remembers the family whose layout was last applied, so
 * layOutFamily acts only on a change of type, and captionsApplied resets it to force a repeat.
 */
#include "gui/app/SessionHooks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include "core/app/Language.h"
#include "core/cards/CardNumber.h"
#include "core/platform/PortList.h"
#include "core/session/WindowLayout.h"
#include "gui/app/ControlApplier.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/firmware/FirmwareController.h"
#include "gui/services/ProtectionController.h"
#include "gui/widgets/Panel.h"

namespace zr::gui {

namespace {
constexpr int kOutputMode12 = 12;
constexpr int kOutputMode13 = 13;
}  // namespace

SessionHooks::SessionHooks() = default;

void SessionHooks::startWorker(TForm1& form) {
    // Connected before the start so that the first reports already reach the window. The line
    // settings and the address are likewise handed over before the controller starts.
    connectReports(form);
    controller_.applyLineSettings(form.port.cbBaudRate->currentIndex(), form.port.cbFormatPort->currentIndex());
    controller_.setAddress(form.deviceAddress());
    controller_.start();
}

void SessionHooks::linkRestart(TForm1& form) {
    QStringList extras;
    for (const auto& p : platform::extraPorts()) extras << QString::fromStdString(p);
    QStringList network;
    for (const auto& p : form.networkPorts()) network << QString::fromStdString(p);
    controller_.linkRestart(QString::fromStdString(form.rememberedPort()), extras, network);
}

void SessionHooks::pollTick(TForm1&) { controller_.pollTick(); }

void SessionHooks::searchProbeTick(TForm1& form) { form.firmwareController->searchProbeTick(); }

void SessionHooks::updateStoreTick(TForm1& form) { form.firmwareController->refreshStore(); }

void SessionHooks::familyClicked(TForm1& form) { controller_.familyChosen(form.bar.rbVRFC->isChecked()); }

// Choosing a port only marks the device as not connected; the restart of the link is not asked for
// here.
void SessionHooks::portChosen(TForm1&) { controller_.state().deviceConnected = false; }

void SessionHooks::lineSettingsChanged(TForm1& form) {
    controller_.applyLineSettings(form.port.cbBaudRate->currentIndex(), form.port.cbFormatPort->currentIndex());
}

void SessionHooks::addressChanged(TForm1& form) { controller_.setAddress(form.deviceAddress()); }

void SessionHooks::searchChosen(TForm1&, int mode) { controller_.startSearch(mode); }

void SessionHooks::stopSearch(TForm1&) {
    controller_.stopSearch();
}

void SessionHooks::captionsApplied(TForm1& form) {
    // The family's captions are part of its layout: apply them in the language now chosen.
    if (laidOutType_ != 0) {
        // Zero means that no family has been laid out, so there is nothing to repeat. Otherwise
        // the type is copied and the member reset, because layOutFamily returns early for a type
        // equal to `laidOutType_`.
        const std::uint8_t type = laidOutType_;
        laidOutType_ = 0;
        layOutFamily(form, type);
    }
}

void SessionHooks::layOutFamily(TForm1& form, std::uint8_t typeCode) {
    if (typeCode == laidOutType_) return;
    laidOutType_ = typeCode;
    // The write mode and the card format are read from the window at this moment, so the settings
    // page has to be up to date before the call.
    session::FamilyContext context;
    context.writeMode = form.writeMode();
    context.cardFormatIndex = form.settingsPage->ui.cbCardFormat->currentIndex();
    ControlApplier(&form).apply(session::familyLayout(typeCode, context));
}

void SessionHooks::offerOutputModes(TForm1& form, bool mode12, bool mode13) {
    // Items keep their mode numbers: a hidden mode never shifts what the others stand for.
    for (QComboBox* list : {form.settingsPage->ui.cbModeOK1, form.settingsPage->ui.cbModeOK2}) {
        // Rows can be hidden only in a QListView; a list with another kind of view is skipped and
        // keeps all its items.
        auto* view = qobject_cast<QListView*>(list->view());
        if (!view) continue;
        for (int i = 0; i < list->count(); ++i) {
            const int mode = list->itemData(i).toInt();
            // With mode12 false and mode13 true, only the items whose data is 12 are hidden. Items
            // for modes other than 12 and 13 stay visible whatever the flags say.
            view->setRowHidden(i, (mode == kOutputMode12 && !mode12) || (mode == kOutputMode13 && !mode13));
        }
    }
}

void SessionHooks::showNewCards(TForm1& form, const std::vector<cards::TInputRow>& rows, int selected) {
    QListWidget* list = form.cardsPage->ui.lbReadingCard;
    list->clear();
    for (const auto& row : rows) list->addItem(QString::fromStdString(cards::formatCardNumber(row.number, row.format)));
    list->clearSelection();
    // An index outside the list, such as -1, leaves no card selected.
    if (selected >= 0 && selected < list->count()) {
        list->setCurrentRow(selected);
        list->item(selected)->setSelected(true);
    }
}

void SessionHooks::connectReports(TForm1& form) {
    TForm1* f = &form;
    DeviceController* c = &controller_;
    connect(c, &DeviceController::logLine, f, &TForm1::ColorLog);
    connect(c, &DeviceController::linkRestarting, f, [f] {
        f->setSearchRunning(false);
        f->setIoTestRunning(false);
        f->Timer3->stop();
    });
    connect(c, &DeviceController::portsListed, f, [f](const QStringList& names, int selected) {
        QComboBox* box = f->port.cbListComPorts;
        // Clearing and refilling the box changes its current index; the blocker keeps that from
        // passing for a port chosen by the user.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(selected);
        // The open list shows long network addresses whole.
        QAbstractItemView* view = box->view();
        view->setTextElideMode(Qt::ElideNone);
        // The widest entry, the frame on both sides and 4 pixels to spare: an entry of 300 with a
        // frame of 1 gives 300 + 2 + 4 = 306.
        view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() + 4);
    });
    connect(c, &DeviceController::networkPortOpened, f,
            [f](const QString& name) { f->networkPortOpened(name.toStdString()); });
    connect(c, &DeviceController::serialShown, f, [f](const QString& t) { f->bar.Panel1->setText(t); });
    connect(c, &DeviceController::versionShown, f, [f](const QString& t) { f->bar.Panel2->setText(t); });
    connect(c, &DeviceController::deviceConnected, f, [this, f](const session::ConnectedDevice& d) {
        // The general layout for a connected device comes first, so that the family layout,
        // applied last, can build on it.
        ControlApplier(f).apply(session::connectedLayout(d));
        offerOutputModes(*f, d.features.outputMode12, d.features.outputMode13);
        f->protectionController->deviceConnected(d);
        // The page shows what was read before the family layout looks at it.
        f->settingsController->deviceConnected(d);
        layOutFamily(*f, d.identity.typeCode);
    });
    connect(c, &DeviceController::deviceLost, f, [this, f] {
        // What the user left on the settings page, before the loss clears it.
        f->settingsController->deviceLeaving();
        ControlApplier(f).apply(session::lossLayout());
        // With no device to tell which modes it supports, both are offered again.
        offerOutputModes(*f, true, true);
        f->cardsPage->clearNewCards();  // the card list is the user's work: it stays
        f->cardsPage->ui.lbTimeCreateListCards->clear();
        f->settingsController->deviceLost();
    });
    connect(c, &DeviceController::offlineFamily, f, [this, f](int type) {
        // This layout depends only on whether the type is kTypeDoze; the two calls after it get
        // the type itself.
        ControlApplier(f).apply(session::offlineLayout(type == link::kTypeDoze));
        f->settingsController->offlineFamily(static_cast<std::uint8_t>(type));
        layOutFamily(*f, static_cast<std::uint8_t>(type));
    });
    connect(c, &DeviceController::newCardsChanged, f,
            [this, f](const std::vector<cards::TInputRow>& rows, int selected) { showNewCards(*f, rows, selected); });
    connect(c, &DeviceController::fuelStatus, f, [f](const session::FuelStatus& s) {
        const SettingsPageUi& ui = f->settingsPage->ui;
        // Each of the three values is optional, and a report without one leaves the text shown
        // before.
        if (s.clockText) ui.pTime->setText(QString::fromStdString(*s.clockText));
        if (s.counter) ui.Panel3->setText(QString::number(*s.counter));
        if (s.litresText) ui.Panel4->setText(QString::fromStdString(*s.litresText));
    });
    connect(c, &DeviceController::progressStart, f, [f](int max) {
        f->port.ProgressBar1->setRange(0, max);
        f->port.ProgressBar1->setValue(0);
        f->port.ProgressBar1->show();
    });
    connect(c, &DeviceController::progressStep, f, [f](int pos) { f->port.ProgressBar1->setValue(pos); });
    connect(c, &DeviceController::progressEnd, f, [f] { f->port.ProgressBar1->hide(); });
    connect(c, &DeviceController::searchStarted, f, [f] {
        f->Timer2->stop();
        f->addressSearchStarted();
    });
    connect(c, &DeviceController::searchLine, f, [f](int speed, int format) {
        // The search shows each speed and format here as it goes; with signals blocked, this is
        // not taken for a change made by the user.
        const QSignalBlocker a(f->port.cbBaudRate);
        const QSignalBlocker b(f->port.cbFormatPort);
        f->port.cbBaudRate->setCurrentIndex(speed);
        f->port.cbFormatPort->setCurrentIndex(format);
    });
    connect(c, &DeviceController::searchAddress, f, [f](int address) {
        const QSignalBlocker block(f->port.edModbusAddr);
        f->port.edModbusAddr->setText(QString::asprintf("%02X", address));
        // The field's own signals are blocked, so the form has to be told the address directly.
        f->setDeviceAddress(static_cast<std::uint8_t>(address));
    });
    // The flag goes unused: however the search ended, Timer1 is started to bring the link up
    // again.
    connect(c, &DeviceController::searchFinished, f, [f](bool) {
        f->addressSearchEnded();
        f->Timer1->start();
    });
}

}  // namespace zr::gui
