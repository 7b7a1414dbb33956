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
// Created hidden at start; captioned once, in the language of the run. Closing it only
// hides it: the family, the line and the result stay for the next showing.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);
    TForm2Ui ui;

    // Decodes the input line with the chosen family into the result memo (the button,
    // and a double click in the input field).
    void Button1Click();
    // The clipboard's text into the input field; nothing is decoded.
    void Button2Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zr::gui
