#pragma once

#include <QProxyStyle>

namespace zr::gui {

// Hints come up 100 ms after the pointer rests on a control.
class HintStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace zr::gui
