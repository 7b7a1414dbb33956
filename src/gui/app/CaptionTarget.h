#pragma once

#include <QString>

#include "core/app/CaptionTable.h"

class QComboBox;
class QObject;

namespace zr::gui {

// Puts one text of the caption table on the control of that name under `root`: the
// caption of a menu item, page, label, button or group, a hint, or a column title.
// Returns how many objects of that name took it.
int applyCaption(QObject* root, const char* objectName, app::CaptionKind kind, int index,
                 const QString& text);

// Replaces the items of a list in place: the count stays, the selection stays (an
// invalid one becomes item 0) and an editable box shows the selected item's text.
void refillListInPlace(QComboBox* box, const QStringList& items);

}  // namespace zr::gui
