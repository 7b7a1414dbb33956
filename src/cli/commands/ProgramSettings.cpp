/*
 * Loads the program's settings file afresh on each call and returns just its server part.
 */
#include "cli/commands/ProgramSettings.h"

#include "core/platform/IniFile.h"
#include "core/platform/Paths.h"

namespace zr::cli {

app::ServerSettings programServers() {
    const auto file = platform::programFolder() / app::kSettingsFileName;
    return app::readSettings(platform::IniFile::load(file)).servers;
}

}  // namespace zr::cli
