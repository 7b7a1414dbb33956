/*
 * Gathers the settings, cards and protection pages into one input, lets exportScript() build the
 * command script from it, puts the corrections it returns back on the pages and writes the file.
 * The checks that can refuse the export come first, before anything is read or changed. An unfit
 * device and an empty export result end it silently; a busy device is told in the log and a failed
 * write in an error box.
 */
#include "gui/scripts/ScriptExportMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "core/app/Language.h"
#include "core/platform/AtomicFile.h"
#include "core/scripts/ScriptExport.h"
#include "core/protection/Protection.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsController.h"
#include "gui/config/SettingsPage.h"
#include "gui/services/ProtectionController.h"
#include "gui/services/ProtectionPage.h"

namespace zr::gui {

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

}  // namespace

ScriptExportMenu::ScriptExportMenu(TForm1& form)
    : QObject(&form), showWarning(errorBoxOver(&form)), form_(form) {
    connect(form.menu.MODBUS1, &QAction::triggered, this, &ScriptExportMenu::MODBUS1Click);
}

bool ScriptExportMenu::deviceBusy() const {
    DeviceController* c = form_.device();
    // Without a device controller there is no transfer to collide with.
    if (!c) return false;
    const link::LinkState& s = c->state();
    // The flags first: the device thread marks the link busy before it clears one.
    return s.readCardsRequest || s.writeCardsRequest || !s.linkIdle;
}

void ScriptExportMenu::MODBUS1Click() {
    const CardDeviceState& device = form_.cardsController->device();
    // Both tests are needed: a device may be identified and still have a type code that belongs to
    // neither script family.
    if (!device.identified || !scripts::scriptFamilyOf(device.typeCode)) return;
    // The export sorts the card list and rebuilds its images, which a transfer running
    // on the device thread works from.
    if (deviceBusy()) {
        form_.log().error(
            app::tr2("Прибор занят: команды Modbus не сохранены, повторите позже",
                     "The device is busy: Modbus commands not saved, try again later"));
        return;
    }
    SettingsController& settings = *form_.settingsController;
    // Has to pass before blockFromPage() turns the page's fields into the settings block.
    if (!settings.numberFieldsHoldNumbers()) return;
    const SettingsPageUi& page = form_.settingsPage->ui;
    const CardsPageUi& cardsUi = form_.cardsPage->ui;
    // Comes before the list is copied below, so that an edit still open in the table can reach the
    // exported cards.
    cardsUi.Family->finishEditing();

    scripts::ScriptExportInput in;
    in.typeCode = device.typeCode;
    in.block = settings.blockFromPage();
    in.addressField = page.edModBusAddrCR->text().toStdString();
    in.identifier = page.teUserString->text().toStdString();
    in.levelItem = form_.protectionPage->ui.cbLevelDefence->currentIndex();
    // Only the fuelling controller family gets a password; for the other one in.password keeps its
    // default.
    if (scripts::scriptFamilyOf(device.typeCode) == scripts::ScriptFamily::FuelController) {
        ProtectionController& protection = *form_.protectionController;
        protection::UnlockResult resolved;
        resolved.currentPassword =
            protection::resolvePassword(protection.passwordContext()).currentPassword;
        // The protection controller is handed the password in the same form as after an unlock,
        // before the script uses it.
        protection.unlocked(resolved);
        in.password = resolved.currentPassword;
    }
    CardListModel& cards = form_.cardsController->model();
    in.cards = cards.list();
    in.surnameMode = cardsUi.cbWhithFamily->isChecked();
    in.surnamesSupported = device.surnamesSupported;
    in.now = platform::Clock::system().wallNow();

    // The input is moved away here, so nothing below may read it; what is needed later comes back
    // in the result.
    auto script = scripts::exportScript(std::move(in));
    if (!script) return;
    if (script->correctedAddressField)
        page.edModBusAddrCR->setText(QString::fromStdString(*script->correctedAddressField));
    // The list as the export left it replaces the one on the page, so the page and the script
    // agree. This happens before the file is written and stays even if the write fails.
    cards.replaceList(std::move(script->cards));
    // The export can switch the surname mode off but not on: a box that was clear stays clear.
    if (!script->surnameMode) cardsUi.cbWhithFamily->setChecked(false);

    const auto path = form_.programFolder() / script->fileName;
    // The protection commands carry the password: such a file is the user's alone.
    const auto access =
        script->passwordIncluded ? platform::FileAccess::OwnerOnly : platform::FileAccess::Shared;
    std::string error;
    if (!platform::writeFileAtomically(path, script->bytes, &error, access)) {
        showWarning(
            chosen("Ошибка", "Error"),
            chosen("Не удалось записать файл \"%1\": %2", "Cannot write file \"%1\": %2")
                .arg(QString::fromStdU16String(path.u16string()), QString::fromStdString(error)));
        return;
    }
    // The whole path: the user finds the file without knowing where the program keeps it.
    std::error_code ec;
    // With the error code given, a failure does not throw; the message then names the path as it
    // was built.
    const auto full = std::filesystem::absolute(path, ec);
    const QString saved = chosen("Файл %1 сохранен", "File %1 saved");
    form_.ColorLog(saved.arg(QDir::toNativeSeparators(
                       QString::fromStdU16String((ec ? path : full).u16string()))),
                   app::kLogInfo);
}

}  // namespace zr::gui
