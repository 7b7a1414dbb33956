#pragma once

#include <vector>

#include "core/app/ValueTables.h"

namespace zr::app {

// The captions of the main window in both languages, as plain data: the caption pass
// of the window applies them in this order, each control found by its object name.
enum class CaptionKind {
    Text,                  // caption of a menu item, page, panel, label, group or button
    TextWithSupportEmail,  // as Text, followed by the support e-mail address setting
    Hint,
    ColumnTitle,  // title cell of a table column, `index` is the column
};

struct CaptionEntry {
    const char* object;
    CaptionKind kind;
    int index;
    TextPair text;
};

// A list whose items are replaced in place, the selection kept.
struct ListCaptions {
    const char* object;
    std::vector<TextPair> items;
};

// Menus, pages, panels, labels, group boxes, buttons, check boxes and radio buttons,
// table titles, then hints.
const std::vector<CaptionEntry>& captionEntries();
// The lists, in the order of the pass. The two output-mode lists are not here: they take
// their items from the output-mode value table.
const std::vector<ListCaptions>& captionLists();
inline constexpr const char* kOutputModeLists[] = {"cbModeOK1", "cbModeOK2"};

// The language menu, added at start after the last menu.
inline constexpr const char* kLanguageMenu = "miLanguage";
inline constexpr const char* kLanguageRussian = "miLangRussian";
inline constexpr const char* kLanguageEnglish = "miLangEnglish";

// Captions that depend on a state at the moment of the pass.
inline constexpr TextPair kIoTestIdleCaption{"Тест входов-выходов", "I/O test"};
inline constexpr TextPair kIoTestRunningCaption{"Начать тест", "Start test"};
inline constexpr TextPair kSearchIdleCaption{"Включить поиск", "Start search"};
inline constexpr TextPair kSearchRunningCaption{"Выключить поиск", "Stop search"};
// The search list's entry that opens the line scan, and its last entry, which stops the
// address and speed search that runs.
inline constexpr int kScanLineEntry = 3;
inline constexpr int kStopSearchEntry = 4;
// The line scan dialog's title.
inline constexpr TextPair kScanDialogTitle{"Сканирование линии", "Line scan"};

// The explanations behind the information images of the settings page.
extern const TextPair kReverseIdHint;
extern const TextPair kOldFormatHint;

}  // namespace zr::app
