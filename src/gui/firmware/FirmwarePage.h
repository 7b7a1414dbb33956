#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zr::gui {

// The controls of the firmware page, by the names the firmware code uses.
struct FirmwarePageUi {
    QGroupBox* gbFirmware;
    QPushButton* Button5;  // choose an image
    QPushButton* Button3;  // flash it
    QLabel* Label19;
    QLineEdit* edVersion;
    QLabel* Label20;
    QLineEdit* edDateCompil;
    QGroupBox* gbSearch;
    QToolButton* tbutSearch;
    QPushButton* Button7;  // input/output test
};

// Page "TabSheet3": firmware update, the search for a device stuck in its loader and
// the wiring test.
class FirmwarePage : public QWidget {
    Q_OBJECT
  public:
    explicit FirmwarePage(QWidget* parent = nullptr);
    FirmwarePageUi ui;
};

}  // namespace zr::gui
