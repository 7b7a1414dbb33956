#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

namespace zr::gui {

struct SettingsPageUi;

// The settings page's fields that follow rules of their own or another control: the
// number fields' key filters and limits, the damping list of metered dispensing, the
// old-format check boxes of the card number formats, and the shift start, end and
// duration.
class FieldEditors : public QObject {
    Q_OBJECT
  public:
    FieldEditors(const SettingsPageUi& ui, QObject* parent);

    // The type code the page is laid out for: the card number format's check boxes
    // differ by family.
    std::function<std::uint8_t()> typeCode;

    // The fuel order's damping list and period fields, for the order now selected.
    void fuelOrderChanged();
    // The old-format check boxes, for the card number format now selected.
    void cardFormatChanged();

    // The divisor of the pulse display: the conversion factor last read or left.
    float pulseFactor() const { return pulseFactor_; }
    void setPulseFactor(float factor) { pulseFactor_ = factor; }

  signals:
    // The conversion factor field was left: the pulse display divides by this now.
    void pulseFactorChanged(float factor);
    // A control the card number formatting consults changed.
    void oldFormatSwitched();

  private:
    void connectNumberFields();
    void connectShift();
    void shiftBoundChanged();
    void shiftDurationChanged();
    void coefficientLeft();

    const SettingsPageUi& ui_;
    float pulseFactor_ = 1.0f;
};

}  // namespace zr::gui
