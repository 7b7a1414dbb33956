/*
 * Ties the settings page's editors to the rules that limit them or make them depend on one
 * another. Key filters act while typing; limits act either on each text change or when the field
 * is left. The list and shift handlers read the current controls, ask a config function for the
 * outcome and write it back. Two signals tell the owner that the pulse factor or an old-format box
 * changed.
 */
#include "gui/config/FieldEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include "core/config/DependentControls.h"
#include "core/config/EditFieldRules.h"
#include "core/config/ShiftEditor.h"
#include "core/link/DeviceType.h"
#include "gui/config/SettingsPageUi.h"
#include "gui/config/SettingsPageValues.h"
#include "gui/widgets/FieldLeave.h"
#include "gui/widgets/KeyFilter.h"

namespace zr::gui {

FieldEditors::FieldEditors(const SettingsPageUi& ui, QObject* parent) : QObject(parent), ui_(ui) {
    // A stand-by answer, so that cardFormatChanged can be called before the owner assigns its own
    // function.
    typeCode = [] { return std::uint8_t{0}; };
    connectNumberFields();
    connectShift();
    // activated fires for the user's choice only: code that selects an entry must call
    // fuelOrderChanged or cardFormatChanged itself.
    connect(ui_.cbDevMode, &QComboBox::activated, this, &FieldEditors::fuelOrderChanged);
    connect(ui_.cbCardFormat, &QComboBox::activated, this, &FieldEditors::cardFormatChanged);
    for (QCheckBox* box : {ui_.cbLegacy, ui_.cbOldVRFC})
        connect(box, &QCheckBox::toggled, this, &FieldEditors::oldFormatSwitched);
}

void FieldEditors::connectNumberFields() {
    ui_.edCoeff_I_L->setMaxLength(static_cast<int>(config::kCoeffMaxLength));
    ui_.edLitrsKlapan->setMaxLength(static_cast<int>(config::kValveCutoffMaxLength));
    for (QLineEdit* field : {ui_.edCoeff_I_L, ui_.edLitrsKlapan}) {
        KeyFilter::install(field, config::acceptsDecimalKey);
        // Leaving either field runs the check, which reads edCoeff_I_L alone; an unchanged factor
        // makes it end quietly.
        onFieldLeft(field, [this] { coefficientLeft(); });
    }
    for (QLineEdit* period : {ui_.edPeriod_Off, ui_.edPeriod_Enable, ui_.edEnPerDriver}) {
        period->setMaxLength(static_cast<int>(config::kPeriodMaxLength));
        KeyFilter::install(period, config::acceptsWholeNumberKey);
        connect(period, &QLineEdit::textChanged, this, [period] {
            const std::string text = period->text().toStdString();
            const std::string limited = config::limitPeriodValue(text);
            // Written only when different: setText raises textChanged again, and the second pass
            // stops once the text is within the limit. The pointer is captured by value, as the
            // loop variable is gone by then.
            if (limited != text) period->setText(QString::fromStdString(limited));
        });
    }
    KeyFilter::install(ui_.edLevel_beg, config::acceptsThresholdKey);
    // Clamped on leaving, not while typing, so a number half typed is not altered under the user's
    // hands.
    onFieldLeft(ui_.edLevel_beg, [this] {
        const std::string text = ui_.edLevel_beg->text().toStdString();
        const std::string clamped = config::clampThreshold(text);
        if (clamped != text) ui_.edLevel_beg->setText(QString::fromStdString(clamped));
    });
}

void FieldEditors::coefficientLeft() {
    const float factor =
        config::pulseFactorOnLeave(ui_.edCoeff_I_L->text().toStdString(), pulseFactor_);
    // The exact comparison is meant: the rule receives the old factor and can hand it back, and
    // then no signal goes out.
    if (factor == pulseFactor_) return;
    pulseFactor_ = factor;
    emit pulseFactorChanged(factor);
}

void FieldEditors::connectShift() {
    connect(ui_.ShiftBegin, &QTimeEdit::timeChanged, this, &FieldEditors::shiftBoundChanged);
    connect(ui_.ShiftEnd, &QTimeEdit::timeChanged, this, &FieldEditors::shiftBoundChanged);
    connect(ui_.ShiftTime, &QTimeEdit::timeChanged, this, &FieldEditors::shiftDurationChanged);
}

// All three shift fields are read together, since the rule for a moved start or end needs the
// others too.
void FieldEditors::shiftBoundChanged() {
    showShift(ui_, config::withShiftBoundChanged(readShift(ui_)));
}

void FieldEditors::shiftDurationChanged() {
    showShift(ui_, config::withShiftDurationChanged(readShift(ui_)));
}

// The damping list and its label show or hide together; the period fields stay visible and are
// only enabled or disabled.
void FieldEditors::fuelOrderChanged() {
    const auto d = config::fuelOrderDependents(listEntry(ui_.cbDevMode));
    ui_.cbDamp->setVisible(d.dampingShown);
    ui_.LabDamp->setVisible(d.dampingShown);
    ui_.edPeriod_Enable->setEnabled(d.periodsEnabled);
    ui_.edEnPerDriver->setEnabled(d.periodsEnabled);
}

void FieldEditors::cardFormatChanged() {
    const std::uint8_t type = typeCode();
    const auto d = config::cardFormatDependents(type, listEntry(ui_.cbCardFormat));
    const auto family = link::familyOf(type);
    // Each family has its own old-format box. The other family's box is left alone, and a type of
    // neither family changes nothing.
    if (family == link::Family::CardReader) ui_.cbLegacy->setVisible(d.legacyShown);
    if (family == link::Family::FuelController) {
        ui_.cbOldVRFC->setVisible(d.oldVrfcShown);
        ui_.ImageOldFormat->setVisible(d.oldVrfcShown);
        ui_.cbOldVRFC->setEnabled(d.oldVrfcEnabled);
    }
}

}  // namespace zr::gui
