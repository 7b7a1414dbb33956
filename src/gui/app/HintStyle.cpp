/*
 * Answers the tooltip wake-up delay itself and passes every other style hint to the base style.
 */
#include "gui/app/HintStyle.h"

namespace zr::gui {

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 100;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace zr::gui
