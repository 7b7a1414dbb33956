// The settings file "CR.ini" as the program reads it at start and writes it at the end:
// whatever the file holds, what the program writes must read back as written, and a
// file saved unchanged must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/Settings.h"
#include "core/platform/IniFile.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

app::SettingsAtExit atExit(const app::Settings& read) {
    app::SettingsAtExit now;
    now.window = read.mainForm.value_or(app::MainFormValues{10, 20, 955, 670, 1, 0});
    now.portListHasItems = true;
    now.com = read.com;
    now.addr = read.addr.value_or("F0");
    now.baudIndex = read.baudIndex.value_or(1);
    now.formatIndex = read.formatIndex;
    now.path = read.path;
    now.language = read.language;
    now.servers = read.servers;
    return now;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::IniFile file = platform::IniFile::parse(text);
    const app::Settings read = app::readSettings(file);
    ZR_FUZZ_CHECK(read.formatIndex >= 0 && read.formatIndex <= 3);
    ZR_FUZZ_CHECK(!read.baudIndex || (*read.baudIndex >= 0 && *read.baudIndex <= 4));

    // Saved as it is, the file says the same. (Its text may still change: a line before
    // the first header that starts with a byte-order mark loses it.)
    const platform::IniFile reread = platform::IniFile::parse(file.text());
    const app::Settings again = app::readSettings(reread);
    ZR_FUZZ_CHECK(again.mainForm == read.mainForm && again.com == read.com &&
                  again.addr == read.addr && again.baudIndex == read.baudIndex &&
                  again.formatIndex == read.formatIndex && again.language == read.language &&
                  again.path == read.path && again.servers == read.servers);

    // What the end of a run writes is what the next start reads.
    platform::IniFile written = reread;
    const app::SettingsAtExit now = atExit(read);
    app::writeSettings(written, now, {});
    const app::Settings next = app::readSettings(platform::IniFile::parse(written.text()));
    ZR_FUZZ_CHECK(next.com == now.com && next.addr == now.addr && next.baudIndex == now.baudIndex &&
                  next.formatIndex == now.formatIndex && next.language == now.language &&
                  next.path == now.path && next.servers == now.servers);
    ZR_FUZZ_CHECK(next.mainForm.has_value() && next.mainForm->width == now.window.width);
    return 0;
}
