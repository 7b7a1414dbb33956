#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/app/TextPair.h"

namespace zr::app {

// The bilingual value tables. The code of a value is its position in its table.
inline constexpr std::array<TextPair, 2> kStatusNames{{
    {"Заблок.", "Blocked"},
    {"Разреш.", "Allowed"},
}};

inline constexpr std::array<TextPair, 2> kCardTypeNames{{
    {"Карта", "Card"},
    {"Брелок", "Key fob"},
}};

inline constexpr std::array<TextPair, 2> kCategoryNames{{
    {"Водитель", "Driver"},
    {"Заправщик", "Attendant"},
}};

inline constexpr std::array<TextPair, 3> kModeNames{{
    {"Разовый", "One-time"},
    {"На смену", "Per shift"},
    {"На сутки", "Per day"},
}};

inline constexpr std::array<TextPair, 3> kFormatNames{{
    {"Десятичный", "Decimal"},
    {"Шестнадцат.", "Hex"},
    {"Дес. с точкой", "Decimal with dot"},
}};

// The titles of the card table's columns, by column: Status, Type, Name, Card number,
// Format, Category, Mode, Limit. Card list files carry them as their first line.
inline constexpr std::array<TextPair, 8> kCardColumnTitles{{
    {"Статус", "Status"},
    {"Тип", "Type"},
    {"Фамилия", "Name"},
    {"Номер карты", "Card number"},
    {"Формат", "Format"},
    {"Категория", "Category"},
    {"Режим", "Mode"},
    {"Лимит", "Limit"},
}};

// The modes of the open-collector outputs of the readers, by mode number 0..17.
inline constexpr int kOutputModeCount = 18;
inline constexpr std::array<TextPair, kOutputModeCount> kOutputModeNames{{
    {"Не использовать", "Do not use"},
    {"Импульс для всех карт", "Pulse for any card"},
    {"Импульс для карт из списка", "Pulse for listed cards"},
    {"Импульс для карт вне списка", "Pulse for unlisted cards"},
    {"Удерживать для всех карт", "Hold for any card"},
    {"Удерживать для карт из списка", "Hold for listed cards"},
    {"Удерживать для карт вне списка", "Hold for unlisted cards"},
    {"Анализ зажигания для карт из списка", "Ignition monitoring for listed cards"},
    {"Запуск ДВС по карте из списка", "Engine start with listed card"},
    {"Удерживать для карт из списка с задержкой отключения",
     "Hold for listed cards with delayed release"},
    {"Дублировать зеленый светодиод", "Mirror green LED"},
    {"Дублировать красный светодиод", "Mirror red LED"},
    {"Анализ зажигания для всех карт", "Ignition monitoring for all cards"},
    {"Удерживать для всех карт с задержкой отключения", "Hold for any card with delayed release"},
    {"Запуск ДВС по любой карте", "Engine start with any card"},
    {"Запуск ДВС по любой карте + дата с карты", "Engine start with any card + date from card"},
    {"Запуск ДВС по карте из списка + дата с карты",
     "Engine start with listed card + date from card"},
    {"Генерация Wiegand на выходах ОК", "Generate Wiegand on OC outputs"},
}};

// The tables as the current language shows them. Filled when the main window is
// created and again by the caption pass; readers take the names from here.
struct ValueTables {
    std::vector<std::string> statusNames;
    std::vector<std::string> cardTypeNames;
    std::vector<std::string> categoryNames;
    std::vector<std::string> modeNames;
    std::vector<std::string> formatNames;
    std::vector<std::string> outputModeNames;
};

ValueTables chooseValueTables();

// The texts of a table in the current language, in code order.
template <std::size_t N>
std::vector<std::string> chooseAll(const std::array<TextPair, N>& table);

}  // namespace zr::app
