#pragma once

#include <optional>

#include "core/config/SettingsPage.h"

class QComboBox;

namespace zr::gui {

struct SettingsPageUi;

// The entry a list shows; nullopt when it shows none.
std::optional<int> listEntry(const QComboBox* list);

// The settings page's controls as plain values and back. A list with no selection stands
// for a stored value that names no entry, both ways. Filling the page sends no change
// signal of the shift pickers: the three times come from the device as they are.

config::FuelSettingsPage readFuelPage(const SettingsPageUi& ui);
config::ReaderSettingsPage readReaderPage(const SettingsPageUi& ui);

void showFuelPage(const SettingsPageUi& ui, const config::FuelSettingsPage& page);
void showReaderPage(const SettingsPageUi& ui, const config::ReaderSettingsPage& page);

config::ShiftTimes readShift(const SettingsPageUi& ui);
void showShift(const SettingsPageUi& ui, const config::ShiftTimes& shift);

}  // namespace zr::gui
