/*
 * Shows a dialog that scans a line for devices: it builds a plan from the address field and the
 * check boxes, hands it to the DeviceController and fills the table from the signals that come
 * back. startScan keeps the number the controller returns in `scan_`, and the handlers drop
 * reports with another number, so late reports of an earlier scan stay out. Table rows and entries
 * of `devices_` are added and cleared together, so a row number serves for both. connectTo passes
 * the chosen device to the main window's port row and starts its timer.
 */
#include "gui/app/ScanDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/session/ScanPlanText.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/widgets/Named.h"

namespace zr::gui {

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

// The speed list's order, and the order the scan tries them in (the device search's).
constexpr int kSpeeds[] = {9600, 19200, 38400, 57600, 115200};
constexpr int kSpeedsTried[] = {19200, 115200, 57600, 38400, 9600};
constexpr platform::FrameFormat kFormatsTried[] = {
    platform::FrameFormat::N1, platform::FrameFormat::E1, platform::FrameFormat::N2,
    platform::FrameFormat::O1};

// The order must match the cells array in addDevice. kColumns comes last and so equals the number
// of real columns, 6, which sizes both that array and the table.
enum Column { kAddress, kSpeed, kFormat, kDevice, kVersion, kSerial, kColumns };

constexpr qint64 kShowEveryMs = 100;

}  // namespace

ScanDialog::ScanDialog(TForm1& form) : QDialog(&form), form_(form) {
    setObjectName("ScanDialog");
    showWarning = errorBoxOver(this);
    buildWindow();
    // Reads and sets the controls, so it has to follow buildWindow.
    showRunning(false);
    connectController();
}

void ScanDialog::buildWindow() {
    setWindowTitle(QString::fromUtf8(app::tr2(app::kScanDialogTitle.ru, app::kScanDialogTitle.en)));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    ui.lbScanAddrs = named<QLabel>("lbScanAddrs");
    ui.edScanAddrs = named<QLineEdit>("edScanAddrs");
    ui.edScanAddrs->setText(QString::fromStdString(
        session::scanAddressesText(session::ScanPlan::everything().addresses)));
    ui.edScanAddrs->setMaxLength(200);
    ui.edScanAddrs->setMinimumWidth(200);
    ui.cbScanThorough = named<QCheckBox>("cbScanThorough");
    top->addWidget(ui.lbScanAddrs);
    top->addWidget(ui.edScanAddrs, 1);
    top->addSpacing(12);
    top->addWidget(ui.cbScanThorough);
    top->addStretch(1);
    layout->addLayout(top);

    auto* choices = new QHBoxLayout;
    ui.gbScanSpeeds = named<QGroupBox>("gbScanSpeeds");
    auto* speeds = new QHBoxLayout(ui.gbScanSpeeds);
    // Box i stands for kSpeeds[i], while startScan finds a box through platform::speedIndexOf;
    // kSpeeds therefore has to keep the order of that function's indexes.
    for (std::size_t i = 0; i < ui.speeds.size(); ++i) {
        const QByteArray name = "cbScanSpeed" + QByteArray::number(kSpeeds[i]);
        ui.speeds[i] = named<QCheckBox>(name.constData(), QString::number(kSpeeds[i]));
        ui.speeds[i]->setChecked(true);
        speeds->addWidget(ui.speeds[i]);
    }
    ui.gbScanFormats = named<QGroupBox>("gbScanFormats");
    auto* formats = new QHBoxLayout(ui.gbScanFormats);
    // Box i stands for the format with index i, which lets startScan use the enum value itself to
    // find the box.
    for (std::size_t i = 0; i < ui.formats.size(); ++i) {
        const auto format = platform::formatFromIndex(static_cast<int>(i));
        const std::string name = "cbScan" + platform::frameFormatName(format);
        ui.formats[i] = named<QCheckBox>(name.c_str(),
                                         QString::fromStdString(session::frameFormatText(format)));
        ui.formats[i]->setChecked(true);
        formats->addWidget(ui.formats[i]);
    }
    choices->addWidget(ui.gbScanSpeeds);
    choices->addWidget(ui.gbScanFormats);
    layout->addLayout(choices);

    auto* run = new QHBoxLayout;
    ui.btScanStart = named<QPushButton>("btScanStart");
    ui.btScanStop = named<QPushButton>("btScanStop");
    ui.pbScan = named<QProgressBar>("pbScan");
    ui.pbScan->setTextVisible(false);
    ui.lbScanState = named<QLabel>("lbScanState");
    ui.lbScanState->setMinimumWidth(220);
    run->addWidget(ui.btScanStart);
    run->addWidget(ui.btScanStop);
    run->addWidget(ui.pbScan, 1);
    run->addWidget(ui.lbScanState);
    layout->addLayout(run);

    ui.sgScan = named<QTableWidget>("sgScan", 0, kColumns);
    ui.sgScan->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.sgScan->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.sgScan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.sgScan->verticalHeader()->hide();
    ui.sgScan->horizontalHeader()->setStretchLastSection(true);
    // The header items are created without text, so that each column has one to put a caption on.
    for (int c = 0; c < kColumns; ++c) ui.sgScan->setHorizontalHeaderItem(c, new QTableWidgetItem);
    layout->addWidget(ui.sgScan, 3);

    ui.lbScanWarnings = named<QLabel>("lbScanWarnings");
    ui.lvScanWarnings = named<QListWidget>("lvScanWarnings");
    layout->addWidget(ui.lbScanWarnings);
    layout->addWidget(ui.lvScanWarnings, 1);

    auto* bottom = new QHBoxLayout;
    ui.btScanConnect = named<QPushButton>("btScanConnect");
    ui.btScanClose = named<QPushButton>("btScanClose");
    bottom->addStretch(1);
    bottom->addWidget(ui.btScanConnect);
    bottom->addWidget(ui.btScanClose);
    layout->addLayout(bottom);
    resize(760, 480);

    // Enter in the address field starts a scan, never the first button of the dialog.
    for (QPushButton* b : {ui.btScanStart, ui.btScanStop, ui.btScanConnect, ui.btScanClose})
        b->setAutoDefault(false);
    connect(ui.edScanAddrs, &QLineEdit::returnPressed, this, [this] {
        if (!running_) startScan();
    });
    connect(ui.btScanStart, &QPushButton::clicked, this, &ScanDialog::startScan);
    connect(ui.btScanStop, &QPushButton::clicked, this, &ScanDialog::stopScan);
    connect(ui.btScanClose, &QPushButton::clicked, this, &ScanDialog::reject);
    connect(ui.btScanConnect, &QPushButton::clicked, this,
            [this] { connectTo(ui.sgScan->currentRow()); });
    connect(ui.sgScan, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { connectTo(row); });
    connect(ui.sgScan, &QTableWidget::itemSelectionChanged, this, [this] {
        // The current row can stay set while nothing is selected, so both are checked before
        // Connect is offered.
        ui.btScanConnect->setEnabled(ui.sgScan->currentRow() >= 0 &&
                                     !ui.sgScan->selectedItems().isEmpty());
    });
}

void ScanDialog::connectController() {
    DeviceController* c = form_.device();
    // Without a controller the dialog can still be opened, but nothing reports to it and startScan
    // returns at once.
    if (!c) return;
    connect(c, &DeviceController::scanSettings, this, [this](quint32 scan, int baud, int format) {
        if (scan != scan_) return;
        // Kept for the progress text: scanProbing brings the address but not the speed and format
        // it is tried with.
        shownLine_ = {baud, static_cast<platform::FrameFormat>(format)};
    });
    connect(c, &DeviceController::scanProbing, this,
            [this](quint32 scan, int address, int done, int total) {
                if (scan != scan_) return;
                // A probe every 20 ms or so: the eye needs the progress no oftener than this.
                if (shownAt_.isValid() && shownAt_.elapsed() < kShowEveryMs) return;
                shownAt_.start();
                ui.pbScan->setRange(0, total);
                ui.pbScan->setValue(done);
                ui.lbScanState->setText(QString::asprintf(
                    app::tr2("%d бит/с, %s, адрес %02X", "%d bit/s, %s, address %02X"),
                    shownLine_.baud, session::frameFormatText(shownLine_.format).c_str(), address));
            });
    connect(c, &DeviceController::scanFound, this,
            [this](quint32 scan, const session::FoundDevice& d) {
                if (scan == scan_) addDevice(d);
            });
    connect(c, &DeviceController::scanWarned, this, [this](quint32 scan, const QString& text) {
        if (scan == scan_) addWarning(text);
    });
    connect(c, &DeviceController::scanFinished, this,
            [this](quint32 scan, const session::ScanResult& r) {
                if (scan == scan_) finished(r);
            });
}

void ScanDialog::openFromList() {
    show();
    raise();
    activateWindow();
    // haveResult_ is set when a scan starts, not when it finds something, so a scan that found no
    // device also keeps the dialog from scanning again by itself.
    if (!running_ && !haveResult_) startScan();
}

void ScanDialog::startScan() {
    DeviceController* c = form_.device();
    if (!c || running_) return;
    const QString title =
        QString::fromUtf8(app::tr2(app::kScanDialogTitle.ru, app::kScanDialogTitle.en));
    session::ScanPlan plan;
    std::string error;
    // An empty result means the text could not be read, and `error` then goes into the warning.
    // Nothing has been cleared yet, so the previous scan's rows stay.
    const auto addresses = session::parseScanAddresses(ui.edScanAddrs->text().toStdString(), error);
    if (!addresses) {
        showWarning(title, chosen("Адреса: ", "Addresses: ") + QString::fromStdString(error));
        return;
    }
    plan.addresses = *addresses;
    // The boxes are read in the order of kSpeedsTried, so with all of them ticked the plan begins
    // with 19200, 115200, 57600. The index is used without a check for an empty result, so each
    // speed in that list has to be one that speedIndexOf knows.
    for (const int baud : kSpeedsTried)
        if (ui.speeds[static_cast<std::size_t>(*platform::speedIndexOf(baud))]->isChecked())
            plan.speeds.push_back(baud);
    for (const auto format : kFormatsTried)
        if (ui.formats[static_cast<std::size_t>(format)]->isChecked())
            plan.formats.push_back(format);
    // Checked before the address search is stopped and the old result cleared, so a refused start
    // changes nothing.
    if (plan.speeds.empty() || plan.formats.empty()) {
        showWarning(title, chosen("Выберите хотя бы одну скорость и один формат",
                                  "Choose at least one speed and one format"));
        return;
    }
    plan.thorough = ui.cbScanThorough->isChecked();
    // One long operation on the line at a time: an address search running ends first.
    form_.stopAddressSearch();
    clearResult();
    haveResult_ = true;
    // The bar starts with the planned number of probes; later scanProbing reports set the range
    // again from their own total.
    ui.pbScan->setRange(0, plan.probeCount());
    ui.pbScan->setValue(0);
    ui.lbScanState->clear();
    shownAt_.invalidate();
    showRunning(true);
    // Reports are recognised by this number, so one delivered before the assignment would be
    // dropped as belonging to another scan.
    scan_ = c->startScan(plan);
}

// Only asks the scan to end. running_ stays true until scanFinished arrives, so a new scan cannot
// start while the old one is still winding down.
void ScanDialog::stopScan() {
    if (!running_) return;
    if (DeviceController* c = form_.device()) c->stopScan();
    ui.btScanStop->setEnabled(false);
    ui.lbScanState->setText(chosen("Остановка...", "Stopping..."));
}

void ScanDialog::portChanged() {
    stopScan();
    // Whatever the old port's scan still reports is not shown.
    scan_ = 0;
    // The old scan's scanFinished no longer matches `scan_`, so the dialog has to leave the
    // running state here; otherwise Start would stay disabled.
    showRunning(false);
    clearResult();
    haveResult_ = false;
    ui.lbScanState->clear();
    ui.pbScan->setValue(0);
}

void ScanDialog::connectTo(int row) {
    // The table gives -1 when no row is current, and such a call does nothing.
    if (row < 0 || row >= static_cast<int>(devices_.size())) return;
    // A copy, so that the steps below do not depend on `devices_` staying unchanged.
    const session::FoundDevice d = devices_[static_cast<std::size_t>(row)];
    stopScan();
    // The port row as the user would set it; the link restart then opens the port with
    // it and identifies the device, as at the start.
    form_.port.edModbusAddr->setText(QString::asprintf("%02X", d.address));
    // A speed missing from the list falls back to index 1, which is 19200 in the order 9600,
    // 19200, 38400.
    form_.port.cbBaudRate->setCurrentIndex(platform::speedIndexOf(d.line.baud).value_or(1));
    form_.port.cbFormatPort->setCurrentIndex(static_cast<int>(d.line.format));
    // Called after both lists are set, because the hook reads the speed and the format from them.
    form_.hooks().lineSettingsChanged(form_);
    form_.ColorLog(
        QString::asprintf(app::tr2("Подключение к прибору %02X, %d бит/с, %s",
                                   "Connecting to the device at %02X, %d bit/s, %s"),
                          d.address, d.line.baud, session::frameFormatText(d.line.format).c_str()),
        app::kLogInfo);
    form_.Timer1->start();
}

void ScanDialog::keyPressEvent(QKeyEvent* event) {
    // Escape during a scan only stops it, and does so again until scanFinished has arrived; after
    // that it reaches QDialog and closes the dialog.
    if (event->key() == Qt::Key_Escape && running_) {
        stopScan();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ScanDialog::reject() {
    // A closed dialog leaves the line to the window.
    stopScan();
    // Hides the dialog without clearing it, so the devices found so far are there when it is
    // opened again.
    QDialog::reject();
}

void ScanDialog::showRunning(bool running) {
    running_ = running;
    ui.btScanStart->setEnabled(!running);
    ui.btScanStop->setEnabled(running);
    for (QWidget* w :
         {static_cast<QWidget*>(ui.edScanAddrs), static_cast<QWidget*>(ui.gbScanSpeeds),
          static_cast<QWidget*>(ui.gbScanFormats), static_cast<QWidget*>(ui.cbScanThorough)})
        w->setEnabled(!running);
    // Worked out from the selection whether or not a scan runs, so a device found early can be
    // connected to at once; connectTo stops the scan first.
    ui.btScanConnect->setEnabled(ui.sgScan->currentRow() >= 0 &&
                                 !ui.sgScan->selectedItems().isEmpty());
}

void ScanDialog::clearResult() {
    devices_.clear();
    ui.sgScan->setRowCount(0);
    ui.lvScanWarnings->clear();
    ui.btScanConnect->setEnabled(false);
}

void ScanDialog::addDevice(const session::FoundDevice& d) {
    // Added in the same step as the table row, which keeps row N and devices_[N] the same device.
    // Sorting the table or removing a single row would break that.
    devices_.push_back(d);
    const int row = ui.sgScan->rowCount();
    ui.sgScan->insertRow(row);
    // The address is shown as two hexadecimal digits, so 10 appears as 0A. The version and the
    // serial number are optional and leave a blank cell when absent.
    const QString cells[kColumns] = {
        QString::asprintf("%02X", d.address),
        QString::number(d.line.baud),
        QString::fromStdString(session::frameFormatText(d.line.format)),
        QString::fromStdString(d.name),
        d.version ? QString::fromStdString(*d.version) : QString(),
        d.serial ? QString::number(*d.serial) : QString(),
    };
    for (int c = 0; c < kColumns; ++c) ui.sgScan->setItem(row, c, new QTableWidgetItem(cells[c]));
    ui.sgScan->resizeColumnsToContents();
    // The first device found is selected, which also enables Connect through the selection signal;
    // later ones leave the user's choice alone.
    if (ui.sgScan->currentRow() < 0) ui.sgScan->selectRow(0);
}

void ScanDialog::addWarning(const QString& text) {
    // Passing the list as the parent both appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, ui.lvScanWarnings);
    item->setForeground(Qt::red);
}

void ScanDialog::finished(const session::ScanResult& r) {
    showRunning(false);
    const int count = static_cast<int>(r.devices.size());
    // The count is followed by the reason when the scan ended early, and a lost port takes
    // precedence over a stop. Only a scan that ran to its end fills the bar, because the last
    // probes may have fallen under the display interval and left it short of the maximum.
    QString state = QString::asprintf(app::tr2("Найдено приборов: %d", "Devices found: %d"), count);
    if (r.portLost)
        state += chosen(" - порт недоступен", ": the port is gone");
    else if (r.stopped)
        state += chosen(" - остановлено", ": stopped");
    else
        ui.pbScan->setValue(ui.pbScan->maximum());
    ui.lbScanState->setText(state);
}

}  // namespace zr::gui
