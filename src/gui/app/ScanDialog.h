#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <vector>

#include "core/session/LineScan.h"
#include "gui/widgets/WarningBox.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace zr::gui {

class TForm1;

struct ScanDialogUi {
    QLabel* lbScanAddrs;
    QLineEdit* edScanAddrs;
    QGroupBox* gbScanSpeeds;
    std::array<QCheckBox*, 5> speeds;  // in the order of the speed list, 9600 first
    QGroupBox* gbScanFormats;
    std::array<QCheckBox*, 4> formats;  // in the order of the format list, 8-N-1 first
    QCheckBox* cbScanThorough;
    QPushButton* btScanStart;
    QPushButton* btScanStop;
    QProgressBar* pbScan;
    QLabel* lbScanState;
    QTableWidget* sgScan;  // address, speed, format, device, version, serial
    QLabel* lbScanWarnings;
    QListWidget* lvScanWarnings;
    QPushButton* btScanConnect;
    QPushButton* btScanClose;
};

// "Scan the line": every device on the port's line, listed as it is found, with the
// warnings of the scan. It leaves the main window usable; the scan runs on the device
// thread and stops from the Stop button or Escape, or when the dialog closes. Picking a
// device (double click or Connect) sets the port row to its address, speed and format
// and connects to it as the start-up does. The last scan's result stays until the port
// changes. A child of the main window, so that the caption pass names its controls.
class ScanDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ScanDialog(TForm1& form);

    // The search list's entry: shows the dialog and, unless it holds a result or a scan
    // runs, starts a scan with the choices it shows.
    void openFromList();
    void startScan();
    void stopScan();
    // Another port was chosen: a scan of the old one ends and its result goes.
    void portChanged();
    bool running() const { return running_; }
    const std::vector<session::FoundDevice>& devices() const { return devices_; }
    // Sets the port row to the device of `row` and connects to it.
    void connectTo(int row);

    ScanDialogUi ui;
    ShowWarning showWarning;

  public slots:
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildWindow();
    void connectController();
    void showRunning(bool running);
    void clearResult();
    void addDevice(const session::FoundDevice& device);
    void addWarning(const QString& text);
    void finished(const session::ScanResult& result);

    TForm1& form_;
    bool running_ = false;
    bool haveResult_ = false;
    quint32 scan_ = 0;       // the scan whose reports are shown
    QElapsedTimer shownAt_;  // when the progress was last shown
    std::vector<session::FoundDevice> devices_;
    platform::LineSettings shownLine_;
};

}  // namespace zr::gui
