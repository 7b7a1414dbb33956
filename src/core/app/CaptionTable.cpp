/*
 * Supplies the main window's texts in Russian and English as two constant tables, one of single
 * captions and hints, the other of list items. Each row names a window object and carries both
 * languages together, so nothing here depends on the language in force and a switch needs no
 * rebuilding. The tables are filled by two local functions, each run once, on the first call of
 * its accessor, and callers then share the result by const reference. The two long hints stand
 * apart because each one serves two objects and is also declared in the header for use elsewhere.
 */
#include "core/app/CaptionTable.h"

namespace zr::app {

// Serves as the hint of both ImageInfo and cbInverse, so an edit changes both. The example
// reverses whole bytes, not digits: 12 34 56 78 becomes 78 56 34 12, and each pair of hex digits
// keeps its order. The pieces of each language are joined by the compiler into one string, and
// only the \n marks break the line on screen. A const at namespace scope is private to its file
// unless declared extern first, so the header with that declaration has to be included above this
// definition.
const TextPair kReverseIdHint{
    "Считывание ID карт происходит в обратном порядке.\n Карта с ID 0x12345678 будет считана "
    "как 0x78563412.\n В списке карт ID должны задаваться в обратном порядке",
    "Card IDs are read in reverse byte order.\n A card with ID 0x12345678 will be read as "
    "0x78563412.\n Enter card IDs in the list in reverse byte order."};

// Serves as the hint of both ImageOldFormat and cbOldVRFC. All its numbers describe one card,
// 091.47392, and must change together. In hex, 91 is 5B and 47392 is B920, which side by side give
// 5BB920. Read as a single number that is 91 * 65536 + 47392 = 6011168, the code sent without the
// checkbox. With the checkbox the dotted format puts the decimal digits side by side instead: 91 *
// 100000 + 47392 = 9147392. The second part needs all five decimal places, since it can reach
// 65535.
const TextPair kOldFormatHint{
    "Без галки на сервер в ВельТРЕК и в лог всегда передается десятичный код (например 6011168 "
    "для карты 091.47392),\n а также признак формата, который может учитываться при выводе на "
    "экраны устройств.\nС галкой для формата «Дес. с точкой» передается (например 9147392 для "
    "карты 091.47392),\n для формата «Шестнадцатеричный» - 5BB920 (например 5Bh=091d, "
    "B920h=47392d).",
    "Without the checkbox, the server and log always receive a decimal code (for example 6011168 "
    "for card 091.47392),\n and also a format flag that can be used on device screens.\nWith the "
    "checkbox enabled, for format \"Decimal with dot\" it sends 9147392 for card 091.47392,\n and "
    "for format \"Hexadecimal\" it sends 5BB920 (for example 5Bh=091d, B920h=47392d)."};

namespace {

using K = CaptionKind;

// Builds the rows in the order in which the window's pass applies them. An object name is not a
// unique key: gpPortSetup has a caption and a hint, and Family has eight column titles and a hint.
// What tells rows apart is the name, the kind and, for titles, the index. The titles cover columns
// 0 to 7 once each but are not sorted, so the column must be taken from the index and never from
// the row's place. In other rows the index is 0 and carries no meaning. Label29 ends in a space in
// both languages because an address is appended to it.
std::vector<CaptionEntry> makeEntries() {
    return {
        // Menus.
        {"N1", K::Text, 0, {"Файл", "File"}},
        {"N2", K::Text, 0, {"Открыть список водителей...", "Open driver list..."}},
        {"SaveCards1", K::Text, 0, {"Сохранить список водителей...", "Save driver list..."}},
        {"Exit1", K::Text, 0, {"Выход", "Exit"}},
        {"N5", K::Text, 0, {"Справка", "Help"}},
        {"MODBUS1", K::Text, 0, {"Сохранить Modbus команды", "Save Modbus commands"}},
        {"txtVRFC1", K::Text, 0, {"Добавить в список...", "Append to list..."}},
        {"N7", K::Text, 0, {"Добавить...", "Append..."}},
        {"Dec", K::Text, 0, {"Декодер Modbus", "Modbus decoder"}},
        {"File1", K::Text, 0, {"Формат PRO", "PRO format"}},
        {"Open1", K::Text, 0, {"Импорт CardListPRO.csv", "Import CardListPRO.csv"}},
        {"Save1", K::Text, 0, {"Экспорт CardListPRO.csv", "Export CardListPRO.csv"}},
        {"N6", K::Text, 0, {"Открыть справку", "Open help"}},
        {"N8", K::Text, 0, {"Обновить справку с сервера", "Update help from server"}},
        {kLanguageMenu, K::Text, 0, {"Язык / Language", "Language"}},
        {kLanguageRussian, K::Text, 0, {"Русский", "Russian"}},
        {kLanguageEnglish, K::Text, 0, {"English", "English"}},
        // Pages, panels and labels.
        {"TabSheet2", K::Text, 0, {"Список карт", "Card list"}},
        {"TabSheet5", K::Text, 0, {"Настройки", "Settings"}},
        {"TabSheet3", K::Text, 0, {"Обновление прошивки", "Update firmware"}},
        {"TabSheet1", K::Text, 0, {"Защита", "Protection"}},
        {"Panel1", K::Text, 0, {"Серийный №", "Serial"}},
        {"Panel2", K::Text, 0, {"Версия", "Version"}},
        {"Label17", K::Text, 0, {"Порт:", "Port:"}},
        {"Label8", K::Text, 0, {"Скорость:", "Speed:"}},
        {"Label10", K::Text, 0, {"Формат:", "Format:"}},
        {"Label18", K::Text, 0, {"Адрес (hex):", "Address (hex):"}},
        {"Label11", K::Text, 0, {"Новые карты", "New cards"}},
        {"Label5", K::Text, 0, {"Адрес (hex)", "Address (hex)"}},
        {"Label6", K::Text, 0, {"Скорость, бит/с", "Baud rate, bit/s"}},
        {"Label16", K::Text, 0, {"Формат", "Frame format"}},
        {"Label7", K::Text, 0, {"Порядок выдачи топлива", "Fuel dispensing mode"}},
        {"Label1", K::Text, 0, {"Режим учета отпущенного топлива", "Fuel accounting mode"}},
        {"lbModeKlapan", K::Text, 0, {"Режим работы клапана отсечки", "Shutoff valve mode"}},
        {"Label4", K::Text, 0,
         {"Период до отключения при пропадании имп., сек", "Timeout before off on pulse loss, sec"}},
        {"Label21", K::Text, 0,
         {"Период разрешения по карте заправщика, сек", "Enable period by fueller card, sec"}},
        {"Label2", K::Text, 0,
         {"Период разрешения по карте водителя, сек", "Enable period by driver card, sec"}},
        {"Label13", K::Text, 0,
         {"Порог начала заправки по наличию импульсов, л", "Refuel start threshold by pulses, L"}},
        {"Label22", K::Text, 0, {"Коэффициент пересчета, имп/л", "Conversion factor, imp/L"}},
        {"lbLitrsKlapan", K::Text, 0, {"Отсечка клапана, л", "Valve cutoff, L"}},
        {"LabDamp", K::Text, 0, {"Демпфирование клапана, мс", "Valve damping, ms"}},
        {"Label12", K::Text, 0, {"Литров", "Liters"}},
        {"Label9", K::Text, 0, {"Счетчик", "Counter"}},
        {"Label14", K::Text, 0, {"Надежность удерживания карты", "Card retention reliability"}},
        {"Label25", K::Text, 0, {"Режим работы", "Operating mode"}},
        {"Label26", K::Text, 0, {"Режим работы", "Operating mode"}},
        {"Label15", K::Text, 0, {"с", "from"}},
        {"Label23", K::Text, 0, {"до", "to"}},
        {"Label24", K::Text, 0, {"=", "="}},
        {"lbParole", K::Text, 0, {"Пароль защиты", "Protection password"}},
        {"Label27", K::Text, 0, {"Уровень защиты", "Protection level"}},
        {"Label28", K::Text, 0, {"Папка для сохранения паролей", "Folder for saving passwords"}},
        {"Label29", K::TextWithSupportEmail, 0,
         {"Ключ устройства для отправки на ", "Device key to send to "}},
        {"Label30", K::Text, 0,
         {"Ответный ключ для снятия защиты устройства", "Response key for device protection reset"}},
        {"Label31", K::Text, 0, {"Идентификатор устройства", "Device identifier"}},
        {"Label3", K::Text, 0, {"Формат вывода номера карт", "Card number output format"}},
        {"Label19", K::Text, 0, {"Версия", "Version"}},
        {"Label20", K::Text, 0, {"Дата и время создания", "Creation date and time"}},
        // Group boxes.
        {"gpPortSetup", K::Text, 0, {"Настройки порта", "Port settings"}},
        {"gbFirmware", K::Text, 0, {"Прошивка", "Firmware"}},
        {"gbUSS", K::Text, 0, {"Учет топлива", "Fuel accounting"}},
        {"gbTypeCard", K::Text, 0, {"Типы карт", "Card types"}},
        {"agbShift", K::Text, 0, {"Смена", "Shift"}},
        {"gbSearch", K::Text, 0, {"Поиск прибора", "Device search"}},
        {"gbOK1", K::Text, 0, {"Выход ОК1", "OC1 output"}},
        {"gbOK2", K::Text, 0, {"Выход ОК2", "OC2 output"}},
        {"gbSetTime", K::Text, 0, {"Установка времени", "Device time"}},
        {"pTime", K::Text, 0, {"Местное время", "Local time"}},
        {"gbWiegand", K::Text, 0, {"Wiegand", "Wiegand"}},
        {"gbIdWrite", K::Text, 0, {"Запись идентификатора", "Write identifier"}},
        {"gbErase", K::Text, 0, {"Сброс защиты", "Remove protection"}},
        // Buttons.
        {"btDel", K::Text, 0, {"Удалить выбр. строку", "Delete selected row"}},
        {"btSaveCards", K::Text, 0, {"Сохранить карты", "Write cards"}},
        {"Button1", K::Text, 0, {"<<", "<<"}},
        {"bReadCards", K::Text, 0, {"Считать карты", "Read cards"}},
        {"DelButton2", K::Text, 0, {"Удал. нов. карты", "Delete new cards"}},
        {"Button2", K::Text, 0, {"Удалить все строки", "Clear list"}},
        {"Button5", K::Text, 0, {"Найти прошивку", "Select firmware..."}},
        {"btClearLog", K::Text, 0, {"Очистить журнал", "Clear log"}},
        {"btSetTime", K::Text, 0, {"Установить", "Set time"}},
        {"btEraseParole", K::Text, 0, {"Снять защиту", "Remove protection"}},
        {"btSetParole", K::Text, 0, {"Установить защиту", "Enable protection"}},
        {"btRequest", K::Text, 0, {"Запрос", "Request"}},
        {"btHashErase", K::Text, 0, {"Сброс по хэшу", "Remove by hash"}},
        {"Button4", K::Text, 0, {"Проверить", "Validate"}},
        {"btRandom", K::Text, 0, {"Случайный", "Generate password"}},
        {"btCopyReq", K::Text, 0, {"Копировать", "Copy"}},
        {"btInsertHash", K::Text, 0, {"Вставить", "Paste"}},
        {"btReadUserString", K::Text, 0, {"Считать", "Read"}},
        {"btWriteUserString", K::Text, 0, {"Записать", "Write"}},
        {"btId_M_write", K::Text, 0, {"Записать", "Write"}},
        // Check boxes and radio buttons.
        {"cbCheckReadCards", K::Text, 0, {"Считать карты при вкл.", "Read cards on startup"}},
        {"cbE_Marine", K::Text, 0, {"Em-Marine", "Em-Marine"}},
        {"cbHID", K::Text, 0, {"HID", "HID"}},
        {"cbNFC", K::Text, 0, {"NFC / Mifare", "NFC / Mifare"}},
        {"cbI_Class", K::Text, 0, {"i-Class", "i-Class"}},
        {"cbEnableAck", K::Text, 0, {"Звуковое подтверждение", "Audible confirmation"}},
        {"cbOneWireEn", K::Text, 0, {"Выдача в 1-Wire", "Output via 1-Wire"}},
        {"cbLegacy", K::Text, 0, {"Старый формат VEDA", "Legacy VEDA format"}},
        {"cbDoubleRead", K::Text, 0, {"Двойное чтение", "Double read"}},
        {"cbOld", K::Text, 0, {"Старый список", "Legacy list"}},
        {"cbOldVRFC", K::Text, 0, {"Старый формат VRFC", "Legacy VRFC format"}},
        {"cbInverse", K::Text, 0, {"Инверсия", "Reverse card ID byte order"}},
        {"cbWhithFamily", K::Text, 0, {"С фамилиями", "Store names"}},
        {"cbSetSave", K::Text, 0, {"Сохранять время", "Write time on save"}},
        {"cbViewParole", K::Text, 0, {"Скрыть пароль", "Hide password"}},
        {"cbOK1", K::Text, 0, {"Инверсия ОК1", "Invert OC1"}},
        {"cbOK2", K::Text, 0, {"Инверсия ОК2", "Invert OC2"}},
        {"cbIncrement", K::Text, 0, {"Автоинкремент", "Auto-increment"}},
        {"cbAutoWrite", K::Text, 0, {"Автозапись", "Auto-write"}},
        {"rbVRFC", K::Text, 0, {"Контроллер VURE", "VURE controller"}},
        {"rbVEDA", K::Text, 0, {"Считыватель ROZU", "ROZU reader"}},
        // Card table titles, in the order of the pass.
        {"Family", K::ColumnTitle, 0, {"Статус", "Status"}},
        {"Family", K::ColumnTitle, 5, {"Категория", "Category"}},
        {"Family", K::ColumnTitle, 1, {"Тип", "Type"}},
        {"Family", K::ColumnTitle, 2, {"Фамилия", "Name"}},
        {"Family", K::ColumnTitle, 7, {"Лимит", "Limit"}},
        {"Family", K::ColumnTitle, 6, {"Режим", "Mode"}},
        {"Family", K::ColumnTitle, 3, {"Номер карты", "Card number"}},
        {"Family", K::ColumnTitle, 4, {"Формат", "Format"}},
        // Hints.
        {"gpPortSetup", K::Hint, 0,
         {"Адрес, скорость и формат для Modbus", "Address, baud rate, and format for Modbus"}},
        {"btDel", K::Hint, 0,
         {"Удалить из списка карт выбранную карту", "Remove the selected card from the list"}},
        {"btSaveCards", K::Hint, 0,
         {"Сохранить список карт в считывателе (без фамилий)",
          "Write the card list to the reader (without names)"}},
        {"Button1", K::Hint, 0,
         {"Добавить новые выбранные карты в список карт",
          "Add the selected new cards to the card list"}},
        {"lbReadingCard", K::Hint, 0, {"Список новых считанных карт", "List of newly read cards"}},
        {"bReadCards", K::Hint, 0,
         {"Считать список карт из считывателя", "Read the card list from the reader"}},
        {"DelButton2", K::Hint, 0, {"Удалить выбранные новые карты", "Delete selected new cards"}},
        {"Family", K::Hint, 0, {"Список карт", "Card list"}},
        {"btSaveConfig", K::Hint, 0,
         {"Сохранить все настройки этой страницы в считывателе",
          "Write all settings from this page to the reader"}},
        {"gbTypeCard", K::Hint, 0,
         {"Разрешение работы соответствующих карт", "Allow selected card types"}},
        {"gbWiegand", K::Hint, 0,
         {"Разрешение работы соответствующих карт", "Allow selected card types"}},
        {"cbDevMode", K::Hint, 0, {"Порядок выдачи топлива", "Fuel dispensing mode"}},
        {"cbModeOK1", K::Hint, 0, {"Режим работы выходов", "Output mode"}},
        {"cbModeOK2", K::Hint, 0, {"Режим работы выходов", "Output mode"}},
        {"cbWhithFamily", K::Hint, 0,
         {"Признак сохранения фамилий в устройство. Увеличивает время чтения и записи списка.",
          "Store names in the device. This increases card list read/write time."}},
        {"cbSetSave", K::Hint, 0,
         {"Записывать текущее время при сохранении настроек",
          "Write the current time when saving settings"}},
        {"btSetTime", K::Hint, 0, {"Записать местное время в прибор", "Write local time to the device"}},
        {"teUserString", K::Hint, 0, {"Строка не более 64 символов", "Maximum 64 characters"}},
        {"mLog", K::Hint, 0,
         {"Журнал выполненных действий и сообщений об ошибках", "Operation log and error messages"}},
        {"ImageInfo", K::Hint, 0, kReverseIdHint},
        {"cbInverse", K::Hint, 0, kReverseIdHint},
        {"ImageOldFormat", K::Hint, 0, kOldFormatHint},
        {"cbOldVRFC", K::Hint, 0, kOldFormatHint},
    };
}

// Builds the item texts of each list. The pass replaces items in place and keeps the selection, so
// an item's position is its identity: with index 2 selected in cbCardFormat, the user sees
// "Шестнадцатеричный (HEX)" before a switch and "Hexadecimal (HEX)" after it. Moving an item would
// leave a kept index on a different choice, so any code that reads a meaning from the index has to
// change with it. Since each item holds both languages, the two versions of a list cannot differ
// in length or order.
std::vector<ListCaptions> makeLists() {
    // Used twice: whole, as the items of cbFormatModbus, and as the source of the English texts
    // for cbFormatPort. The order 8-N-1, 8-N-2, 8-O-1, 8-E-1 is therefore shared by both lists,
    // and a format added or moved here has to be added or moved in portFormats too.
    const std::vector<TextPair> modbusFormats{
        {"8-N-1 (без контроля, 1 стоп бит)", "8-N-1 (no parity, 1 stop bit)"},
        {"8-N-2 (без контроля, 2 стоп бита)", "8-N-2 (no parity, 2 stop bits)"},
        {"8-O-1 (контр. нечетности, 1 стоп бит)", "8-O-1 (odd parity, 1 stop bit)"},
        {"8-E-1 (контроль четности, 1 стоп бит)", "8-E-1 (even parity, 1 stop bit)"},
    };
    // Only the Russian wording differs from the list above, being shorter. The English half starts
    // as null and is a placeholder until the loop below fills it, so this vector must not be used
    // before that.
    std::vector<TextPair> portFormats{
        {"8-N-1 (без контр., 1 стоп. бит)", nullptr},
        {"8-N-2 (без контр., 2 стоп. бита)", nullptr},
        {"8-O-1 (нечетность, 1 стоп. бит)", nullptr},
        {"8-E-1 (четность, 1 стоп. бит)", nullptr},
    };
    // Pairs the two lists by position: at i = 2 the Russian "8-O-1 (нечетность, 1 стоп. бит)"
    // receives "8-O-1 (odd parity, 1 stop bit)". The loop runs over portFormats and indexes
    // modbusFormats without a check, so portFormats may not be the longer one; both have four
    // items now. It has to finish before the return below, which copies the vector as it then
    // stands.
    for (std::size_t i = 0; i < portFormats.size(); ++i) portFormats[i].en = modbusFormats[i].en;
    // The two format vectors are copied into the result, so it does not depend on these locals
    // after the return. cbSearch has three items here, at 0 to 2, while the header's
    // kScanLineEntry and kStopSearchEntry are 3 and 4; a fourth item here would take the place of
    // the line scan entry, and those constants would have to move.
    return {
        {"cbWiegandList",
         {{"Wiegand отключен", "Wiegand disabled"},
          {"i-Class", "i-Class"},
          {"Открытый Wiegand", "Open Wiegand"}}},
        {"cbFormatModbus", modbusFormats},
        {"cbFormatPort", portFormats},
        {"cbSearch",
         {{"Поиск по адр. F0...F8", "Search addresses F0...F8"},
          {"Поиск по адр. D0...D7, F9", "Search addresses D0...D7, F9"},
          {"Поиск по всем адресам", "Search all addresses"}}},
        {"cbDevMode",
         {{"Заправщик", "Attendant only"},
          {"Заправщик + водитель из списка", "Attendant + listed driver"},
          {"Водитель из списка", "Listed driver only"},
          {"По любой карте", "Any card"},
          {"Фиксация заправки по наличию импульсов и паузе", "Detect fueling by pulses and pause"},
          {"Дозированная выдача на Вельтрек-Кестрел 5", "Metered dispensing to Veltrek-Kestrel 5"}}},
        {"cbTRK_USS",
         {{"Режим УСС (два входа)", "USS mode (two inputs)"},
          {"Режим УСС (один вход)", "USS mode (one input)"},
          {"Режим ТРК (по нарастающему фронту)", "Dispenser mode (rising edge)"},
          {"Режим ТРК (по спадающему фронту)", "Dispenser mode (falling edge)"}}},
        {"cbKlapan_Mode",
         {{"Не используется", "Not used"},
          {"Включен в конце заправки", "Enabled at end of fueling"},
          {"Выключен в начале и конце заправки", "Disabled at start and end of fueling"}}},
        {"cbLevelDefence",
         {{"Нет защиты", "No protection"},
          {"Защита настроек", "Settings protection"},
          {"Защита настроек и карт", "Settings and card protection"}}},
        {"cbCardFormat",
         {{"Десятичный (DEC)", "Decimal (DEC)"},
          {"Десятичный с точкой", "Decimal with dot"},
          {"Шестнадцатеричный (HEX)", "Hexadecimal (HEX)"},
          {"Десятичный с кодом производителя", "Decimal with manufacturer code"},
          {"Шестнадц-й с кодом производителя ", "Hex with manufacturer code"}}},
        {"cbErrCard",
         {{"Стандартная", "Standard"}, {"Повышенная", "Increased"}, {"Высокая", "High"}}},
    };
}

}  // namespace

// The reference stays good until the program shuts down, and as the vector is const and never
// rebuilt, callers may keep pointers to its rows. Both languages are in each row, so the same
// table serves before and after a language change.
const std::vector<CaptionEntry>& captionEntries() {
    // A local static is built on the first call, and the language guarantees that happens once
    // even if several threads arrive together. A table at namespace scope would instead be built
    // at start-up, in no fixed order against other files' globals, and one of those could read it
    // while still empty.
    static const std::vector<CaptionEntry> entries = makeEntries();
    return entries;
}

// Works as captionEntries does but with a static of its own, so either table can be asked for
// first or alone. Rows are matched by object name, and each name occurs once here, unlike in the
// captions table.
const std::vector<ListCaptions>& captionLists() {
    static const std::vector<ListCaptions> lists = makeLists();
    return lists;
}

}  // namespace zr::app
