/*
 * Builds the window caption from a text in the current language and the version, of which only the
 * major and build numbers are shown.
 */
#include "core/app/VersionCaption.h"

#include "core/app/Language.h"
#include "zr/Version.h"

namespace zr::app {

std::string versionShortText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionBuild);
}

std::string versionCaption() {
    return tr2("Конфигуратор для считывателей и ТРК. Версия ",
               "Card reader and dispenser configurator. Version ") +
           versionShortText();
}

}  // namespace zr::app
