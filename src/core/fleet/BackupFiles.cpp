/*
 * Turns a configuration block and a protection level into small JSON texts and back. Only the
 * hexadecimal block and the layout name are read again; the named fields are written for readers,
 * so editing them changes nothing on a restore. Both readers parse without exceptions and report
 * trouble through `error` and an empty result.
 */
#include "core/fleet/BackupFiles.h"

#include <nlohmann/json.hpp>

#include "core/app/Language.h"
#include "core/config/ConfigFields.h"
#include "core/platform/HexText.h"

namespace zr::fleet {

using app::tr2;
using nlohmann::json;
using Ordered = nlohmann::ordered_json;

std::string writeConfigFile(const config::DeviceConfig& block) {
    Ordered fields = Ordered::object();
    // The ordered JSON type keeps the fields in the order configFieldLines gives them.
    for (const auto& line : config::configFieldLines(block)) fields[line.name] = line.value;
    const bool fuel = config::layoutOf(block) == config::BlockLayout::Fuel;
    const Ordered doc = {{"layout", fuel ? "fuel" : "reader"},
                      {"raw", platform::toHex(config::encodeConfig(block))},
                      {"fields", fields}};
    // Field text that is not valid UTF-8 gets replacement characters, where the default handler
    // would throw. The block loses nothing by it, since "raw" is plain hexadecimal.
    return doc.dump(2, ' ', false, Ordered::error_handler_t::replace) + "\n";
}

std::optional<config::DeviceConfig> readConfigFile(std::string_view text, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    const auto bad = [&error](const char* ru, const char* en) {
        error = std::string(kConfigFileName) + ": " + tr2(ru, en);
        return std::nullopt;
    };
    if (doc.is_discarded() || !doc.is_object()) return bad("это не JSON", "not JSON");
    const auto layout = doc.find("layout");
    const auto raw = doc.find("raw");
    if (layout == doc.end() || !layout->is_string() ||
        (*layout != "fuel" && *layout != "reader"))
        return bad("нет ключа layout (fuel или reader)", "no key layout (fuel or reader)");
    if (raw == doc.end() || !raw->is_string()) return bad("нет ключа raw", "no key raw");
    const auto bytes = platform::parseHex(raw->get<std::string>());
    // The layout decides how the bytes are decoded, which is why any name but the two was refused
    // above.
    const auto blockLayout =
        *layout == "fuel" ? config::BlockLayout::Fuel : config::BlockLayout::Reader;
    std::optional<config::DeviceConfig> block;
    // Bad hexadecimal skips the decoding and ends in the same error as a block that does not
    // decode.
    if (bytes) block = config::decodeConfig(blockLayout, *bytes);
    if (!block) return bad("raw - не блок конфигурации этого семейства",
                           "raw is not a configuration block of that family");
    return block;
}

std::string writeProtectionFile(std::uint16_t level) {
    return json{{"level", level}}.dump(2) + "\n";
}

std::optional<std::uint16_t> readProtectionFile(std::string_view text, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        const auto level = doc.find("level");
        // Negative numbers, fractions and strings are refused. The range is tested before the
        // conversion to 16 bits, which would turn 65536 into 0.
        if (level != doc.end() && level->is_number_unsigned() && *level <= 0xFFFF)
            return level->get<std::uint16_t>();
    }
    error = std::string(kProtectionFileName) + ": " +
            tr2("нет уровня защиты (level, 0..65535)", "no protection level (level, 0..65535)");
    return std::nullopt;
}

}  // namespace zr::fleet
