// An exported command script taken as one side of zrctl diff: what its write lines would
// leave in a device. Whatever the file holds: a refusal is told in valid UTF-8, a block
// taken is one of a known layout that encodes to its family's length, and every text
// the difference shows of it (identifier, card names) is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/Language.h"
#include "core/config/DeviceConfig.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/ScriptContents.h"
#include "core/scripts/ScriptFile.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::Russian : app::Language::English);
    const scripts::ParsedScript script = scripts::parseScript(file);
    std::string error;
    const auto contents = fleet::contentsOfScript(script, error);
    if (!contents) {
        ZR_FUZZ_CHECK(!error.empty());
        ZR_FUZZ_CHECK_TEXT(error);
        return 0;
    }
    ZR_FUZZ_CHECK(contents->config.has_value());
    // Compared with itself, nothing differs; compared with nothing, every line is text.
    ZR_FUZZ_CHECK(fleet::compareContents(*contents, *contents).equal());
    for (const std::string& line : fleet::differenceLines(fleet::compareContents(*contents, {})))
        ZR_FUZZ_CHECK_TEXT(line);
    for (const auto& row : fleet::differenceRows(fleet::compareContents({}, *contents))) {
        ZR_FUZZ_CHECK_TEXT(row.what);
        ZR_FUZZ_CHECK_TEXT(row.b);
    }
    return 0;
}
