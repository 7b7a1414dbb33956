/*
 * Sends the tag-writing controls' values to the device session and shows on the page what the
 * session did. The controls are read afresh at each push and posted as one copied set, so the
 * session works without touching widgets. Results come back as signals that set the tag display,
 * the indicator and the next serial part. Each written serial also goes to a report queue, which
 * is created at first need, or at start when a file of pending reports exists.
 */
#include "gui/cards/TagWriteController.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cstdio>
#include <filesystem>

#include "core/cards/TagIdentifier.h"
#include "core/net/ReportQueue.h"
#include "core/session/DeviceSession.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/config/SettingsPage.h"
#include "gui/widgets/Indicator.h"
#include "gui/widgets/Panel.h"

namespace zr::gui {

namespace {
const QColor kWrittenColour(0, 128, 0);
const QColor kIdleColour(192, 192, 192);  // silver
}  // namespace

// log_ is declared before reports_, so the queue, which is handed log_, is destroyed first; keep
// that order in the class.
TagWriteController::TagWriteController(TForm1& form)
    : QObject(&form),
      form_(form),
      ui_(form.settingsPage->ui),
      log_(this, [&form](const QString& line, int colour) { form.ColorLog(line, colour); }) {
    // Admits up to five digits, or none, but does not bound the value: 99999 passes here and goes
    // on to correctedSerialText.
    ui_.teId_Wr->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), ui_.teId_Wr));
    connect(ui_.teId_Wr, &QLineEdit::textChanged, this, &TagWriteController::serialTextChanged);
    connect(ui_.cbIncrement, &QCheckBox::toggled, this, &TagWriteController::pushSettings);
    // clicked fires for the user only, while toggled above also fires when code changes the box.
    connect(ui_.cbAutoWrite, &QCheckBox::clicked, this, &TagWriteController::autoWriteClick);
    connect(ui_.btId_M_write, &QPushButton::clicked, this, &TagWriteController::writeClick);
    connectDevice();
    // Reports an earlier run could not send go out first, whatever this run does.
    std::error_code ec;
    // The error_code form does not throw: a folder that cannot be examined counts as having no
    // pending file.
    if (std::filesystem::exists(pendingReportsFile(), ec)) startReports();
}

TagWriteController::~TagWriteController() {
    // Without a queue nothing was reported in this run and no pending file was found at start.
    if (!reports_) return;
    // The window is gone by now: what still waits is said on standard error.
    const std::string left = net::ReportQueue::leftText(reports_->stop());
    if (!left.empty()) std::fprintf(stderr, "zrconf: %s\n", left.c_str());
}

std::filesystem::path TagWriteController::pendingReportsFile() const {
    return form_.programFolder() / net::kPendingReportsFileName;
}

// Given the same path the constructor tests, so what one run keeps is what the next one finds.
void TagWriteController::startReports() {
    reports_ = std::make_unique<net::ReportQueue>(form_.servers().reportHost, form_.userName(),
                                                  log_, net::NetTimeouts{},
                                                  net::ReportQueue::kExitGrace,
                                                  pendingReportsFile());
}

void TagWriteController::connectDevice() {
    DeviceController* device = form_.device();
    if (!device) return;
    connect(device, &DeviceController::tagShown, this, &TagWriteController::tagShown);
    connect(device, &DeviceController::tagSerialPart, this, &TagWriteController::tagSerialPart);
    connect(device, &DeviceController::tagWritten, this, &TagWriteController::tagWritten);
    // A new connection clears the last tag's colour and sends the settings at once, so the session
    // has the page's values before the user touches a control.
    connect(device, &DeviceController::deviceConnected, this, [this] {
        ui_.shIdOk->setColour(kIdleColour);
        pushSettings();
    });
}

void TagWriteController::pushSettings() {
    DeviceController* device = form_.device();
    if (!device) return;
    session::TagWriteSettings s;
    s.autoWrite = ui_.cbAutoWrite->isChecked();
    s.increment = ui_.cbIncrement->isChecked();
    s.serialPart = cards::serialPartOf(ui_.teId_Wr->text().toStdString());
    // s is captured by value because the posted function runs later, on the device thread, when
    // this method has returned.
    device->post([s](session::DeviceSession& session) { session.setTagWriting(s); });
}

void TagWriteController::serialTextChanged() {
    if (const auto corrected = cards::correctedSerialText(ui_.teId_Wr->text().toStdString())) {
        // setText runs this handler again, and that inner call pushes the settings; hence the
        // return. The chain ends only because a corrected text needs no further correction.
        ui_.teId_Wr->setText(QString::fromStdString(*corrected));  // comes back here
        return;
    }
    pushSettings();
}

void TagWriteController::autoWriteClick() {
    const bool on = ui_.cbAutoWrite->isChecked();
    // Writing by hand is off while tags are written automatically; the bold caption marks that
    // mode.
    ui_.btId_M_write->setEnabled(!on);
    QFont font = ui_.cbAutoWrite->font();
    font.setBold(on);
    ui_.cbAutoWrite->setFont(font);
    pushSettings();
}

void TagWriteController::writeClick() {
    DeviceController* device = form_.device();
    if (!device) return;
    // Posted ahead of the write request, so that the tag is written with the values now on the
    // page.
    pushSettings();
    device->post([](session::DeviceSession& session) { session.writeTag(); });
}

void TagWriteController::tagShown(const QString& display, bool written) {
    ui_.pId_M->setText(display);
    ui_.shIdOk->setColour(written ? kWrittenColour : kIdleColour);
}

void TagWriteController::tagSerialPart(int next) {
    // The device thread already works with this value: no need to send it back.
    const QSignalBlocker block(ui_.teId_Wr);
    // The cast keeps the low 16 bits, so next is expected within 0 to 65535; 65536 would be shown
    // as 0.
    ui_.teId_Wr->setText(
        QString::fromStdString(cards::serialPartText(static_cast<std::uint16_t>(next))));
}

void TagWriteController::tagWritten(quint32 serial) {
    // Created once and kept, so later tags join the same queue.
    if (!reports_) startReports();
    reports_->reportTag(serial);
}

}  // namespace zr::gui
