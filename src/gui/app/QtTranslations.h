#pragma once

#include "core/app/Language.h"

namespace zr::gui {

// Qt's own texts (the standard buttons of message boxes, the file and folder choosers)
// in the interface language: Qt's Russian translation is loaded for Russian and dropped
// for English. It is looked up where Qt keeps its translations and in "translations"
// beside the program; without it Qt's own texts stay English.
void installQtTranslations(app::Language language);

}  // namespace zr::gui
