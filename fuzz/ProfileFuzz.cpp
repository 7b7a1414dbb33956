// Provisioning profiles ("name=value" lines) as zrctl provision reads them. Whatever the
// file holds: a refusal names a line in valid UTF-8, and a profile taken holds only
// fields a block takes, each of them applied to a block of its family without an error.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/app/Language.h"
#include "core/config/ConfigFields.h"
#include "core/config/ConfigRegisters.h"
#include "core/config/DeviceConfig.h"
#include "core/fleet/Profile.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::Russian : app::Language::English);
    std::string error;
    const auto profile = fleet::readProfile(text, error);
    if (!profile) {
        ZR_FUZZ_CHECK(!error.empty());
        ZR_FUZZ_CHECK_TEXT(error);
        return 0;
    }
    // Type 53 is a fuel controller, 63 a reader: a profile fits at least one of them
    // unless it names its family and that alone decides.
    const bool fuel = fleet::profileFits(*profile, 53);
    const bool reader = fleet::profileFits(*profile, 63);
    ZR_FUZZ_CHECK(fuel || reader);
    for (const std::uint8_t type : {std::uint8_t{53}, std::uint8_t{63}}) {
        if (!fleet::profileFits(*profile, type)) continue;
        const std::vector<std::uint8_t> zeros(config::blockLength(type), 0);
        auto decoded = config::decodeConfig(config::blockLayoutOf(type), zeros);
        ZR_FUZZ_CHECK(decoded.has_value());
        config::DeviceConfig block = *decoded;
        for (const std::string& a : profile->assignments) {
            std::string why;
            ZR_FUZZ_CHECK(config::checkConfigField(a, why));
            ZR_FUZZ_CHECK(config::setConfigField(block, a, why));
        }
    }
    if (profile->identifier) ZR_FUZZ_CHECK_TEXT(*profile->identifier);
    if (profile->protectionLevel) ZR_FUZZ_CHECK(*profile->protectionLevel <= 2);
    return 0;
}
