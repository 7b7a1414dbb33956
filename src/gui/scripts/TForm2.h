#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zr::gui {

// The controls of the decoder window, by the names the decoder code uses.
struct TForm2Ui {
    QLabel* LabInputModbus;
    QComboBox* cbTypeDevice;  // 0 card reader family, 1 fuelling controller family
    QPushButton* Button2;     // paste
    QLineEdit* edModbusString;
    QPushButton* Button1;  // decode
    QLabel* Label30;
    QPlainTextEdit* tmemoOut;
};

// The decoder window: turns one Modbus command line back into readable settings.
// Created hidden at start; captioned once, in the language of the run.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);
    TForm2Ui ui;

  signals:
    // The user asked for the line to be decoded (button or double click).
    void decodeRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void pasteClick();
};

}  // namespace zr::gui
