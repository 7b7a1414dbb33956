/*
 * Lays out a fixed-size decoder window and connects it to the command decoder. The input line is
 * typed or pasted, and the Decode button or a double click in the line sends it with the chosen
 * family through Button1Click(), which puts the decoder's text into the read-only memo.
 */
#include "gui/scripts/TForm2.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/app/Language.h"
#include "core/scripts/CommandDecoder.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/ScreenFit.h"

namespace zr::gui {

namespace {
QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}
}  // namespace

// The listed hints leave the frame a title, a system menu and a close button, with no minimise or
// maximise button.
TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("TForm2");
    setWindowTitle(chosen("Декодер Modbus команд", "Modbus command decoder"));
    ui.LabInputModbus =
        named<QLabel>("LabInputModbus", chosen("Входная Modbus-команда", "Input Modbus command"));
    ui.cbTypeDevice = named<QComboBox>("cbTypeDevice");
    // The item's index is what decoderFamilyOfItem() receives, so the order of the two entries
    // carries meaning.
    ui.cbTypeDevice->addItems({"ZR-CardReader Raze", "VURE Raze"});
    ui.cbTypeDevice->setCurrentIndex(0);
    ui.Button2 = named<QPushButton>("Button2", chosen("Вставить", "Paste"));
    ui.edModbusString = named<QLineEdit>("edModbusString");
    // A double click goes to the line edit itself and not to this window, so the window has to
    // watch the field's events.
    ui.edModbusString->installEventFilter(this);
    ui.Button1 = named<QPushButton>("Button1", chosen("Декодировать", "Decode"));
    ui.Label30 = named<QLabel>("Label30", chosen("Результат декодирования", "Decode result"));
    ui.tmemoOut = named<QPlainTextEdit>("tmemoOut");
    ui.tmemoOut->setReadOnly(true);
    ui.tmemoOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ui.LabInputModbus, 0, 0, 1, 4);
    grid->addWidget(ui.cbTypeDevice, 1, 0);
    grid->addWidget(ui.Button2, 1, 1);
    grid->addWidget(ui.edModbusString, 1, 2);
    grid->addWidget(ui.Button1, 1, 3);
    grid->addWidget(ui.Label30, 2, 0, 1, 4);
    grid->addWidget(ui.tmemoOut, 3, 0, 1, 4);
    // The input field's column takes all the spare width; the list and the buttons keep their own.
    grid->setColumnStretch(2, 1);
    setFixedSize(841, 541);
    keepOnScreen(this);

    connect(ui.Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(ui.Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

// The double click is not swallowed: it goes on to the base class, and the field still selects the
// word under the pointer.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.edModbusString && event->type() == QEvent::MouseButtonDblClick)
        Button1Click();
    return QWidget::eventFilter(watched, event);
}

void TForm2::Button1Click() {
    // The family is read at each decoding, so choosing another one changes nothing in the memo
    // until the next press.
    const auto family = scripts::decoderFamilyOfItem(ui.cbTypeDevice->currentIndex());
    const auto decoded =
        scripts::decodeCommandLine(ui.edModbusString->text().toStdString(), family);
    // The memo breaks lines at its own line ends.
    ui.tmemoOut->setPlainText(QString::fromStdString(decoded.text).replace("\r\n", "\n"));
}

void TForm2::Button2Click() {
    // Replaces the whole line. A clipboard without text gives an empty string, which clears the
    // field.
    ui.edModbusString->setText(QApplication::clipboard()->text());
}

}  // namespace zr::gui
