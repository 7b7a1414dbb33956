/*
 * Supplies the Russian starting texts: items for a single combo box and captions for the controls
 * under a root. Both functions match by object name, so the names must be set before they are
 * called. Captions are written in two rounds through applyCaption, the shared table first and
 * kDesigned second, so the local list has the last word where both name a control.
 */
#include "gui/app/DesignedCaptions.h"

#include <QComboBox>
#include <QWidget>

#include "core/app/CaptionTable.h"
#include "gui/app/CaptionTarget.h"

namespace zr::gui {

namespace {

// Holds no caption kind, because entries are applied as plain text; hints and column titles come
// from the shared table alone.
struct DesignedCaption {
    const char* object;
    const char* text;
};

// Captions as the window was designed where the caption pass changes them even in
// Russian, and captions that only the device layout sets later.
constexpr DesignedCaption kDesigned[] = {
    {"OpenCardList1", "Открыть CardList.csv"},
    {"N2", "Открыть..."},
    {"txtVRFC1", "Открыть *.txt "},
    {"N7", "Добавить..."},
    {"SaveCardList1", "Сохранить в CardList.csv"},
    {"SaveCards1", "Сохранить..."},
    {"MODBUS1", "Сохранить команды MODBUS"},
    {"miLog", "Сохранить журнал"},
    {"Exit1", "Exit"},
    {"File1", "Работа с ПО Вельтрек"},
    {"Open1", "Открыть CardListPRO.csv"},
    {"Save1", "Сохранить CardListPRO.csv"},
    {"Dec", "Декодер modbus команд"},
    {"TabSheet2", "Карты"},
    {"Panel1", "Serial"},
    {"Panel2", "Version"},
    {"pDevice_Type", "Type"},
    {"rbVEDA", "ZR-CardReader Raze"},
    {"rbVRFC", "VURE Raze"},
    {"cbOld", "Показать старый список"},
    {"cbCheckReadCards", " Считать карты при вкл."},
    {"cbWhithFamily", "Сохранять фамилии в устройство"},
    {"cbHID", "HID (ProxCardII)"},
    {"cbNFC", "NFC (Mifare)"},
    {"cbI_Class", "Wiegand (I-Class)"},
    {"cbOneWireEn", "Выдача данных в 1-wire"},
    {"cbInverse", "Обратный порядок байт Id карт"},
    {"cbDoubleRead", "Двойной контроль чтения карты"},
    {"cbOK1", "Инверсия выхода"},
    {"cbOK2", "Инверсия выхода"},
    {"cbLegacy", "Старый"},
    {"cbSetSave", "Запись при сохранении"},
    {"gbSetTime", "Текущее время в приборе"},
    {"gbIdWrite", "Запись метки"},
    {"btId_M_write", "Записать в метку"},
    {"cbIncrement", "Инкрементировать"},
    {"cbAutoWrite", "Автоматическая запись"},
    {"btSaveConfig", "Сохранить настройки"},
    {"lbId_M", "Идентификатор магнитной метки"},
    {"tbutSearch", "Включить поиск"},
    {"Button7", "Тест входов-выходов"},
    {"gbVEDA", "ZR-CardReader Raze"},
    {"gbVRFC", "VURE Raze"},
};

}  // namespace

// Items are appended, so a second call on the same box would double them. The box needs its items
// before refillListInPlace can translate them, as that function adds none. A box whose name is not
// in the table is left alone.
void addDesignedItems(QComboBox* box) {
    for (const auto& list : app::captionLists()) {
        if (box->objectName() != QLatin1String(list.object)) continue;
        for (const auto& item : list.items) box->addItem(QString::fromUtf8(item.ru));
        return;
    }
}

void applyDesignedCaptions(QWidget* root) {
    // Uses the kind of each entry, so hints and column titles are filled too. No support address
    // is added here; runCaptionPass does that.
    for (const auto& e : app::captionEntries())
        applyCaption(root, e.object, e.kind, e.index, QString::fromUtf8(e.text.ru));
    // Has to stay the second round: with the loops swapped, the table's texts would replace these.
    for (const auto& d : kDesigned)
        applyCaption(root, d.object, app::CaptionKind::Text, 0, QString::fromUtf8(d.text));
}

}  // namespace zr::gui
