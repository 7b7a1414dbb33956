/*
 * Runs the firmware page: picking and checking an image, asking the device thread to flash it,
 * searching for a device in its loader, and offering updates from the store. A chosen file and an
 * accepted offer both pass through checkImageFile and applyCheck, which alone fills the image
 * slot; flashing is then raised as a request to the device. Widgets and members are touched on the
 * window's thread, while device work goes through runOperation and comes back as a callback.
 * Reports from update jobs are queued to that same thread. The search state in searchActive_ ties
 * the button caption, Timer3 and the probes together.
 */
#include "gui/firmware/FirmwareController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/firmware/ImageFileReader.h"
#include "core/firmware/UpdateClient.h"
#include "core/firmware/UpdateStore.h"
#include "core/session/SessionEvents.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/firmware/FirmwarePage.h"

namespace zr::gui {

namespace {

QString text(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

}  // namespace

// The update jobs' reports, handed to the window's thread; dropped once the page is gone.
// A job thread may outlive the page for a moment, so the call is queued on the
// application and the page looked up there, on the window's thread.
class FirmwareController::Reports final : public firmware::UpdateReports {
  public:
    explicit Reports(FirmwareController* owner) : owner_(owner) {}
    void write(const std::string& line, int colour) override {
        // The text is captured by value because the call runs later, when the job's own string may
        // be gone.
        later([line = QString::fromStdString(line), colour](FirmwareController* c) {
            c->form_.ColorLog(line, colour);
        });
    }
    void offerUpdate(const std::string& imageName) override {
        later([imageName](FirmwareController* c) { c->offerUpdate(imageName); });
    }

  private:
    template <typename F>
    void later(F&& f) {
        QCoreApplication* app = QCoreApplication::instance();
        // With no application object there is no event loop to queue on, so the report is dropped.
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [owner = owner_, f = std::forward<F>(f)] {
                // Tested when the call runs, not when it is queued, since the controller can be
                // destroyed in between; QPointer is null by then.
                if (owner) f(owner.data());
            },
            Qt::QueuedConnection);
    }
    QPointer<FirmwareController> owner_;
};

// Reads form.firmwarePage in the initializer list, so the page must be built first. The device
// should exist too, because its signals are connected only here.
FirmwareController::FirmwareController(TForm1& form)
    : QObject(&form), form_(form), ui_(form.firmwarePage->ui) {
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(&form_,
                                            text("Найти новую прошивку", "Select firmware file"),
                                            "*.eraw", "Executive files (*.eraw)");
    };
    askYesNo = [this](const QString& caption, const QString& question) {
        QMessageBox box(QMessageBox::Warning, caption, question, QMessageBox::Yes | QMessageBox::No,
                        &form_);
        // Enter on the box answers No, so flashing needs a deliberate Yes. Closing the box also
        // counts as No.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    showWarning = errorBoxOver(&form_);
    jobs_ = std::make_unique<firmware::UpdateJobs>(
        firmware::updateServerFrom(form.servers()),
        firmware::UpdateStore(form.programFolder() / "firmware"), std::make_shared<Reports>(this));
    connectControls();
    connectDevice();
}

FirmwareController::~FirmwareController() = default;

// Looked up on each call, not cached, so the selection lands in the slot of the current device, or
// in ownSlot_ when there is none.
firmware::ImageSlot& FirmwareController::slot() {
    DeviceController* device = form_.device();
    return device ? device->flashImage() : ownSlot_;
}

void FirmwareController::connectControls() {
    connect(ui_.Button5, &QPushButton::clicked, this, &FirmwareController::Button5Click);
    connect(ui_.Button3, &QPushButton::clicked, this, &FirmwareController::Button3Click);
    connect(ui_.tbutSearch, &QToolButton::clicked, this, &FirmwareController::tbutSearchClick);
}

void FirmwareController::connectDevice() {
    DeviceController* device = form_.device();
    if (!device) return;
    connect(device, &DeviceController::linkRestarting, this, [this] {
        forgetImage();
        searchActive_ = false;
        setSearchCaption();
    });
    connect(device, &DeviceController::deviceConnected, this, &FirmwareController::deviceConnected);
    connect(device, &DeviceController::offlineFamily, this,
            [this](int type) { target_.typeCode = static_cast<std::uint8_t>(type); });
    // The selection ends with the flash, so Button3 cannot repeat it until an image is chosen
    // again.
    connect(device, &DeviceController::flashFinished, this, &FirmwareController::forgetImage);
}

void FirmwareController::Button5Click() {
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) return;
    // Stored before the checks, so chosenPath() also names a file that is then refused.
    chosenPath_ = path;
    const auto read = firmware::readImageFile(std::filesystem::path(path.toStdWString()));
    if (read.status == firmware::ImageFileRead::Status::Missing) {
        showWarning(form_.windowTitle(), text("Файл не существует", "File does not exist"));
        return;
    }
    const auto check = firmware::checkImageFile(read, target_, form_.log());
    // An empty check leaves the fields and the selection alone. A refused image is different:
    // applyCheck still shows its version, if it has one, and clears the selection.
    if (!check || !applyCheck(*check)) return;
    form_.log().success(
        app::tr2("Для обновления нажмите кнопку <Прошить>", "To update, press the <Flash> button"));
    ui_.Button3->setText(text("Прошить", "Flash"));
    ui_.Button3->show();
}

bool FirmwareController::applyCheck(const firmware::ImageCheck& check) {
    if (check.versionField) {
        ui_.edVersion->setText(QString::fromStdString(*check.versionField));
        ui_.Label19->show();
        ui_.edVersion->show();
        ui_.edDateCompil->setText(QString::fromStdString(check.dateField.value_or("")));
        ui_.Label20->setVisible(check.dateField.has_value());
        ui_.edDateCompil->setVisible(check.dateField.has_value());
    }
    if (!check.accepted || !check.image) {
        forgetImage();
        return false;
    }
    // The slot gets its own shared, constant copy, so the image outlives the check result and a
    // holder of the earlier pointer is not affected by a new choice.
    slot().select(std::make_shared<const firmware::SelectedImage>(*check.image));
    return true;
}

void FirmwareController::forgetImage() {
    slot().forget();
    ui_.Button3->hide();
}

void FirmwareController::Button3Click() {
    DeviceController* device = form_.device();
    // Only raises the request and returns at once; flashing does not run in this click handler.
    if (device && slot().selected()) device->raise(link::WorkerRequest::Flash);
}

void FirmwareController::setSearchCaption() {
    form_.setSearchRunning(searchActive_);
    const app::TextPair& caption =
        searchActive_ ? app::kSearchRunningCaption : app::kSearchIdleCaption;
    ui_.tbutSearch->setText(text(caption.ru, caption.en));
}

void FirmwareController::tbutSearchClick() {
    if (searchActive_)
        stopSearch();
    else
        startSearch();
}

void FirmwareController::startSearch() {
    DeviceController* device = form_.device();
    searchActive_ = true;
    setSearchCaption();
    // Cleared for the time of the search and set again by stopSearch.
    if (device) device->state().linkIdle = false;
    {
        // The list moves to its first entry without its change signal, so handlers of a format
        // change by the user do not run.
        const QSignalBlocker block(form_.port.cbFormatPort);
        form_.port.cbFormatPort->setCurrentIndex(0);
    }
    form_.Timer3->start();
    if (!device) return;
    // A raw network port may not be able to go to the loader's line: then the search
    // ends as soon as the device thread says so.
    device->runOperation<bool>(
        this, [](session::DeviceSession& s, app::Log&) { return s.prepareLoaderSearch(); },
        [this](bool ready) {
            // The answer can arrive after the user has stopped the search; without the
            // searchActive_ test the line settings would be applied a second time.
            if (!ready && searchActive_) stopSearch();
        });
}

void FirmwareController::stopSearch() {
    DeviceController* device = form_.device();
    searchActive_ = false;
    setSearchCaption();
    form_.Timer3->stop();
    if (!device) return;
    // The remainder folds longer baud lists onto five values: index 7 gives 2.
    device->applyLineSettings(form_.port.cbBaudRate->currentIndex() % 5,
                              form_.port.cbFormatPort->currentIndex());
    device->state().linkIdle = true;
    // Comes last, so the line settings and linkIdle are already set when the thread is woken.
    device->thread().wake();
}

void FirmwareController::searchProbeTick() {
    DeviceController* device = form_.device();
    // Timer ticks can come faster than answers. probePending_ lets one probe out at a time, so
    // they do not pile up in the device thread.
    if (!device || !searchActive_ || probePending_) return;
    probePending_ = true;
    device->runOperation<std::optional<link::SearchAnswer>>(
        this, [](session::DeviceSession& s, app::Log&) { return s.loaderSearchProbe(); },
        [this](std::optional<link::SearchAnswer> found) {
            probePending_ = false;
            // The device thread has taken the device and requested flashing already.
            if (found) loaderFound(*found);
        });
}

void FirmwareController::loaderFound(const link::SearchAnswer& found) {
    // Two hex digits with a leading zero: address 10 shows as 0A.
    form_.port.edModbusAddr->setText(QString::asprintf("%02X", found.address));
    ui_.gbFirmware->show();
    searchActive_ = false;
    setSearchCaption();
    // A type code of 0 leaves the type known so far, which later image checks use.
    if (found.typeCode != 0) target_.typeCode = found.typeCode;
    // The timer is stopped directly and not through stopSearch, which would apply the line
    // settings again and set linkIdle while the device thread is busy with the found device.
    form_.Timer3->stop();
}

void FirmwareController::deviceConnected(const session::ConnectedDevice& device) {
    // Set before the version test, so image checks use the new device even when its version could
    // not be read.
    target_ = {device.identity.typeCode, device.identity.serial};
    if (!device.versionRead) return;
    jobs_->startDeviceCheck(
        {device.identity.versionText, device.identity.serial, device.identity.firmwareVersion});
}

void FirmwareController::refreshStore() {
    jobs_->startStoreRefresh();
}

void FirmwareController::offerUpdate(const std::string& imageName) {
    const QString name = QString::fromStdString(imageName);
    const QString question = text("Версия прошивки в приборе устарела.\nОбновить на более новую: ",
                                  "Firmware version in device is outdated.\nUpdate to newer: ") +
                             name + ".eraw ?";
    // An unset askYesNo counts as a refusal, so nothing is flashed without an answer.
    if (!askYesNo || !askYesNo(text("Обновление прошивки", "Firmware update"), question)) return;
    const auto file = jobs_->store().fileOf(imageName);
    if (!file) return;
    // The file is read and checked only after the answer. The question box runs an event loop, so
    // target_ may have changed while it was open, and the check uses its present value.
    const auto check =
        firmware::checkImageFile(firmware::readImageFile(*file), target_, form_.log());
    if (!check || !applyCheck(*check)) return;
    if (DeviceController* device = form_.device()) device->raise(link::WorkerRequest::Flash);
}

}  // namespace zr::gui
