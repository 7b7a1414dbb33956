#pragma once

#include <string>

namespace zr::app {

// The main window's caption: the program's name and its version as "major.build",
// "1.40" for version 1.0.0.40.
std::string versionCaption();
std::string versionShortText();

}  // namespace zr::app
