// The files of a backup folder that a restore takes its values from: "config.json" (the
// block as it travels and by field names) and "protection.json" (the level). The first
// byte chooses the file. Whatever they hold: a refusal is told in valid UTF-8, and what
// is taken is written back to a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/Language.h"
#include "core/config/DeviceConfig.h"
#include "core/fleet/BackupFiles.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    app::setLanguage(data[0] & 2 ? app::Language::Russian : app::Language::English);
    std::string error;
    if (data[0] & 1) {
        const auto level = fleet::readProtectionFile(text, error);
        if (!level) {
            ZR_FUZZ_CHECK(!error.empty());
            ZR_FUZZ_CHECK_TEXT(error);
            return 0;
        }
        std::string again;
        ZR_FUZZ_CHECK(fleet::readProtectionFile(fleet::writeProtectionFile(*level), again) ==
                      level);
        return 0;
    }
    const auto block = fleet::readConfigFile(text, error);
    if (!block) {
        ZR_FUZZ_CHECK(!error.empty());
        ZR_FUZZ_CHECK_TEXT(error);
        return 0;
    }
    const std::string written = fleet::writeConfigFile(*block);
    ZR_FUZZ_CHECK_TEXT(written);
    std::string again;
    const auto reread = fleet::readConfigFile(written, again);
    ZR_FUZZ_CHECK(reread.has_value());
    ZR_FUZZ_CHECK(config::encodeConfig(*reread) == config::encodeConfig(*block));
    return 0;
}
