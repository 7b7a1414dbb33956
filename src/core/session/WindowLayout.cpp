/*
 * Works out how the window should look for a device family, a connected device, a lost device and
 * no device, as ordered lists of control changes. The functions touch no control themselves: they
 * build the list from their arguments and the current language and return it. Several lists name
 * the same control twice, with the later entry meant to win, so the order of the appends matters.
 * A control that a list does not name keeps its state, which is why the loss and offline layouts
 * undo what the connected layout set.
 */
#include "core/session/WindowLayout.h"

#include "core/app/Language.h"
#include "core/link/DeviceType.h"

namespace zr::session {

using app::tr2;
using link::Family;

namespace {

void add(ControlChanges& out, std::initializer_list<ControlChange> changes) {
    out.insert(out.end(), changes.begin(), changes.end());
}

void showAll(ControlChanges& out, std::initializer_list<const char*> objects, bool visible) {
    for (const char* o : objects) out.push_back(show(o, visible));
}

// Shared by connectedLayout and lossLayout, so that item 5 of cbDevMode reads the same with and
// without a device.
std::string meteredDispensingText() {
    return tr2("Дозированная выдача на Вельтрек-Кестрел 5", "Metered dispensing to Veltrek-Kestrel 5");
}

// The Wiegand rows of the feature table, before the capability rule.
void wiegandRows(ControlChanges& out, const link::DeviceFeatures& f) {
    // These rows are provisional. Both callers run capabilityRule afterwards, which decides
    // gbWiegand again and may hide cbI_Class. With IClassOffered and the Wiegand bit set, the list
    // first shows cbI_Class and hides gbWiegand, then does the reverse.
    switch (f.wiegand) {
        case link::WiegandRule::Forced: out.push_back(hide("cbI_Class")); break;
        case link::WiegandRule::IClassOffered: add(out, {show("cbI_Class"), hide("gbWiegand")}); break;
        case link::WiegandRule::IClassHidden:
            out.push_back(hide("cbI_Class"));
            if (f.wiegandGroupHiddenFirst) out.push_back(hide("gbWiegand"));
            break;
        case link::WiegandRule::None: break;
    }
}

void capabilityRule(ControlChanges& out, std::uint8_t caps) {
    const bool em = caps & link::kCapEmMarine;
    const bool nfc = caps & link::kCapNfc;
    // With neither bit set, both boxes are left as they are. With one set, the other box is
    // hidden: EM-Marine alone shows cbE_Marine and hides cbNFC.
    if (em || nfc) add(out, {show("cbE_Marine", em), show("cbNFC", nfc)});
    // gbWiegand gets an entry either way, but cbI_Class only when the bit is set; without it, the
    // choice of wiegandRows stands.
    if (caps & link::kCapWiegand)
        add(out, {show("gbWiegand"), hide("cbI_Class")});
    else
        out.push_back(hide("gbWiegand"));
}

}  // namespace

ControlChanges familyLayout(std::uint8_t typeCode, const FamilyContext& context) {
    ControlChanges out;
    const Family family = link::familyOf(typeCode);
    // An unknown type code changes the type caption alone; the rest of the window keeps the layout
    // it had.
    if (family == Family::None) {
        out.push_back(setText("pDevice_Type", "?????"));
        return out;
    }
    const bool reader = family == Family::CardReader;
    const bool fuel = family == Family::FuelController;
    const bool tag = family == Family::TagReader;

    add(out, {show("gbVEDA", !fuel), show("gbOK1", reader), show("gbOK2", reader), show("gbVRFC", fuel)});
    showAll(out, {"gbUSS", "agbShift", "gbSetTime", "btClearLog"}, fuel);
    showAll(out, {"gbTypeCard", "Label14", "cbErrCard", "Label3", "cbCardFormat"}, !tag);
    // Depends on the selected card format as well as the family, so the layout has to be worked
    // out again when that index changes.
    out.push_back(show("cbLegacy", reader && context.cardFormatIndex == 1));
    showAll(out, {"cbOldVRFC", "ImageOldFormat", "cbInverse", "ImageInfo"}, fuel);
    // Only the readers' block has the 1-Wire output bit.
    out.push_back(show("cbOneWireEn", !fuel));
    // Added for the fuel controller alone, as the box is hidden for the other families. Card
    // format indexes 1 and 2 enable it, any other disables it.
    if (fuel) out.push_back(enable("cbOldVRFC", context.cardFormatIndex == 1 || context.cardFormatIndex == 2));
    showAll(out, {"lbId_M", "pId_M"}, tag);
    if (tag) out.push_back(setText("lbId_M", tr2("Идентификатор магнитной метки", "Magnetic tag ID")));
    out.push_back(show("TabSheet2", !tag));
    if (fuel) {
        add(out, {setText(kMenuOpenCardList, tr2("Открыть CardListVURE.csv", "Open CardListVURE.csv")),
                  setText(kMenuSaveCardList, tr2("Сохранить CardListVURE.csv", "Save CardListVURE.csv"))});
    } else {
        add(out, {setText(kMenuOpenCardList, tr2("Открыть CardListROZU.csv", "Open CardListROZU.csv")),
                  setText(kMenuSaveCardList, tr2("Сохранить CardListROZU.csv", "Save CardListROZU.csv"))});
    }
    out.push_back(show(kMenuSaveLog, fuel));
    if (fuel) out.push_back(setText(kMenuSaveLog, tr2("Запись журнала", "Save log to file")));
    out.push_back(setText("btSaveConfig", tag ? tr2("Записать настройки", "Write settings")
                                              : tr2("Сохранить настройки", "Save settings")));
    // Has to stay last: it hides cbOneWireEn and btSaveConfig, and the entries above have just
    // shown the first for a tag reader and given the second its caption.
    if (tag && context.writeMode)
        add(out, {show("gbIdWrite"), hide("btSaveConfig"), hide("gpPortSetup"), hide("cbOneWireEn"),
                  setText("pPre_Id", "79")});
    return out;
}

ControlChanges connectedLayout(const ConnectedDevice& device) {
    ControlChanges out;
    const auto& f = device.features;
    const Family family = link::familyOf(device.identity.typeCode);
    // The family now comes from the device, so the radio buttons for choosing it go; offlineLayout
    // brings them back.
    add(out, {hide("rbVEDA"), hide("rbVRFC")});
    // Without the version, the family blocks, the capability rule and the title are all skipped,
    // while the entries after this block are still added.
    if (device.versionRead) {
        if (family == Family::FuelController) {
            add(out, {check("rbVRFC"), check("rbVEDA", false), show("gbVRFC"), hide("gbVEDA")});
            wiegandRows(out, f);
            add(out, {show("cbEnableAck"), show("cbWhithFamily", f.surnames)});
            if (f.protection) {
                // The offline family hides the identifier buttons: they come back with a
                // device that has the identifier.
                add(out, {show("TabSheet1"), enable("btEraseParole"), enable("btSetParole"), show("gbErase"),
                          show("teUserString", f.userString), show("Label31", f.userString),
                          show("btReadUserString", f.userString), show("btWriteUserString", f.userString)});
            } else {
                out.push_back(hide("TabSheet1"));
            }
        } else if (family == Family::CardReader) {
            // Readers have no protection: the tab goes as it does without a device, so it
            // looks the same whether the program started in the reader's family or not.
            add(out, {check("rbVEDA"), check("rbVRFC", false), hide("gbVRFC"), show("gbVEDA"),
                      show("gbOK1"), show("gbOK2"), hide("TabSheet1")});
            wiegandRows(out, f);
            add(out, {show("cbEnableAck"), show("cbWhithFamily", f.surnames)});
        } else {
            // Takes the tag reader and also a type code of no known family.
            add(out, {check("rbVEDA"), check("rbVRFC", false), hide("gbVRFC"), show("gbVEDA"),
                      hide("gbOK1"), hide("gbOK2"), hide("cbI_Class"), hide("gbWiegand"),
                      hide("cbEnableAck"), hide("TabSheet1")});
        }
        // A tag reader keeps gbWiegand hidden whatever its capability byte says. For a type of no
        // known family the rule does run, so a set Wiegand bit shows the group hidden just above.
        if (family != Family::TagReader) capabilityRule(out, device.identity.caps);
        add(out, {setText("pDevice_Type", device.title), setColour("pDevice_Type", 2)});
    }
    add(out, {show("lbLitrsKlapan"), show("edLitrsKlapan"), setItemText("cbDevMode", 5, meteredDispensingText())});
    // When register 002C did not answer, the tick stays as it was instead of being cleared.
    if (device.surnameMode) out.push_back(check("cbWhithFamily", *device.surnameMode));
    add(out, {show("gbFirmware"), show("cbDoubleRead", f.doubleRead), show("cbOK1", f.outputInversion),
              show("cbOK2", f.outputInversion)});
    return out;
}

// Blanks what described the lost device and hides its controls. The family radio buttons and the
// TabSheet1 page are not handled here but in offlineLayout.
ControlChanges lossLayout() {
    ControlChanges out;
    for (const char* o : {"Panel1", "Panel2", "pDevice_Type", "cbModBusSpeed", "cbFormatModbus"})
        out.push_back(setText(o, "-----"));
    showAll(out, {"edVersion", "edDateCompil", "Label19", "Label20", "Button3", "gbFirmware"}, false);
    add(out, {select("cbModeOK1", 0), select("cbModeOK2", 0), setItemText("cbDevMode", 5, meteredDispensingText()),
              select("cbDevMode", 0)});
    showAll(out, {"lbId_M", "pId_M", "gbIdWrite", "cbI_Class", "gbWiegand", "cbDamp", "LabDamp"}, false);
    // The surname tick is cleared here because connectedLayout sets it only when the device
    // reported the mode; otherwise the next device could show the tick of the one before.
    add(out, {check("cbWhithFamily", false), enable("edPeriod_Enable"), enable("edEnPerDriver"),
              setText("teUserString", "")});
    return out;
}

ControlChanges offlineLayout(bool fuelController) {
    ControlChanges out;
    // Colour 0 takes back the colour 2 that connectedLayout gave the type caption.
    add(out, {show("rbVEDA"), show("rbVRFC"), setColour("pDevice_Type", 0)});
    if (fuelController) {
        // The protection page stays visible for a fuel controller, but its two password buttons
        // are disabled and the erase group is hidden; connectedLayout reverses this for a device
        // with protection.
        add(out, {setText("pDevice_Type",
                          tr2("Modbus команды для контроллера заправки VURE Raze", "Modbus commands for VURE Raze controller")),
                  show("TabSheet1"), enable("btEraseParole", false), enable("btSetParole", false), hide("gbErase"),
                  hide("btReadUserString"), hide("btWriteUserString")});
    } else {
        add(out, {setText("pDevice_Type",
                          tr2("Modbus команды для считывателя ZR-CardReader Raze", "Modbus commands for ZR-CardReader Raze")),
                  hide("TabSheet1")});
    }
    return out;
}

}  // namespace zr::session
