#pragma once

#include <QWidget>

#include "gui/config/SettingsPageUi.h"

class QVBoxLayout;

namespace zr::gui {

// Page "TabSheet5": the device configuration, its clock, the identifier string and the
// tag writing of the magnetic tag reader. Controls stand in their designed state;
// what changes them is the configuration code.
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget* parent = nullptr);
    SettingsPageUi ui;

  private:
    QVBoxLayout* buildCardReadingColumn();
    QVBoxLayout* buildFamilyColumn();
    QVBoxLayout* buildFuelColumn();
    QGroupBox* buildOutputGroup(int output);
    QGroupBox* buildFuelGroup();
    QGroupBox* buildTagWriteGroup();
};

}  // namespace zr::gui
