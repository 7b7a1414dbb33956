#pragma once

#include "core/app/Settings.h"

namespace zr::cli {

// The peers the program's settings file names ("CR.ini" in the program folder, the same
// file the window reads); empty when the file or the keys are missing.
app::ServerSettings programServers();

}  // namespace zr::cli
