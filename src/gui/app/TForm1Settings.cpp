// The main window and "CR.ini": read once at creation, written once at the end.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/app/PasswordFolder.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/IniFile.h"
#include "core/platform/NetworkAddress.h"
#include "core/platform/Paths.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardsPage.h"
#include "gui/services/ProtectionPage.h"

namespace zr::gui {

// Window values, address and baud rate are optional: when one is absent its widgets keep what they
// show. The port, format, language, folder and server list are applied unconditionally.
// mainFormAtStart_ is kept because writeSettings() hands it over at exit beside the values current
// then.
void TForm1::readSettings() {
    const app::Settings s = app::readSettings(platform::IniFile::load(settingsFile()));
    // Numbers that were not read count as 0, so a short value is written whole at exit.
    mainFormAtStart_ = s.mainForm.value_or(app::MainFormValues{});
    if (s.mainForm) {
        move(s.mainForm->left, s.mainForm->top);
        // The window can be made larger than designed (its log grows), never smaller.
        resize(std::max(s.mainForm->width, minimumWidth()),
               std::max(s.mainForm->height, minimumHeight()));
        cardsPage->ui.cbCheckReadCards->setChecked(s.mainForm->readCards > 0);
        (s.mainForm->readerFamily != 0 ? bar.rbVEDA : bar.rbVRFC)->setChecked(true);
        // setChecked() emits no clicked(), so the handler is called directly, once the right
        // button is set.
        familyButtonClick();
    }
    rememberedPort_ = s.com;
    networkPorts_ = s.networkPorts;
    if (s.addr) {
        port.edModbusAddr->setText(QString::fromStdString(*s.addr));
        // The text is shown even when it does not parse; deviceAddress_ then keeps its earlier
        // value.
        if (auto address = app::parseAddressText(*s.addr)) deviceAddress_ = *address;
    }
    if (s.baudIndex) port.cbBaudRate->setCurrentIndex(*s.baudIndex);
    port.cbFormatPort->setCurrentIndex(s.formatIndex);
    app::setLanguage(s.language);
    installQtTranslations(s.language);
    passwordFolder_ =
        QString::fromStdString(app::preparePasswordFolder(s.path, platform::documentsFolder()));
    protectionPage->ui.tePath->setText(passwordFolder_);
    servers_ = s.servers;
}

void TForm1::writeSettings() {
    app::SettingsAtExit now;
    // The values are positional and y() comes before x(); swapping them would exchange the
    // window's coordinates on the next start.
    now.window = {y(),
                  x(),
                  width(),
                  height(),
                  cardsPage->ui.cbCheckReadCards->isChecked() ? 1 : 0,
                  bar.rbVEDA->isChecked() ? 1 : 0};
    now.portListHasItems = port.cbListComPorts->count() > 0;
    const std::string shown = port.cbListComPorts->currentText().toStdString();
    // A name the port box refused is no port to come back to.
    now.com = platform::checkPortName(shown) ? rememberedPort_ : shown;
    now.networkPorts = networkPorts_;
    // When portRowBeforeSearch_ holds a value, address, baud rate and format are all taken from it
    // and the widgets are ignored. The three stay together, so a stored row never mixes old and
    // current values.
    const PortRowValues row = portRowBeforeSearch_.value_or(
        PortRowValues{port.edModbusAddr->text(), port.cbBaudRate->currentIndex(),
                      port.cbFormatPort->currentIndex()});
    now.addr = row.addr.toStdString();
    now.baudIndex = row.baudIndex;
    now.formatIndex = row.formatIndex;
    now.path = protectionPage->ui.tePath->text().toStdString();
    now.language = app::language();
    now.servers = servers_;
    // The file is loaded afresh, so the values are written over what is on disk now and not over
    // what was read at creation.
    platform::IniFile ini = platform::IniFile::load(settingsFile());
    app::writeSettings(ini, now, mainFormAtStart_);
    std::string error;
    if (!ini.save(settingsFile(), &error)) {
        const std::string text =
            app::tr2("Настройки не сохранены: ", "Settings were not saved: ") + error;
        // The window is closing: the terminal is told too.
        ColorLog(QString::fromStdString(text), app::kLogError);
        std::fprintf(stderr, "zrconf: %s\n", text.c_str());
    }
}

// This only warns. Nothing is remembered, and writeSettings() still tries to save and reports its
// own failure.
void TForm1::checkSettingsWritable() {
    std::string error;
    if (platform::canWriteFile(settingsFile(), &error)) return;
    ColorLog(
        QString::fromStdString(
            app::tr2("Настройки не будут сохранены: ", "Settings will not be saved: ") + error),
        app::kLogError);
}

}  // namespace zr::gui
