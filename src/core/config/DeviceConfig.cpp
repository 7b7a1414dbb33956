/*
 * Lets callers handle a block without knowing its family. The alternative held by the variant
 * decides how it is encoded and which layout it reports, while decoding needs the layout from the
 * caller, because raw bytes do not carry it here.
 */
#include "core/config/DeviceConfig.h"

namespace zr::config {

BlockLayout layoutOf(const DeviceConfig& config) {
    return std::holds_alternative<FuelConfig>(config) ? BlockLayout::Fuel : BlockLayout::Reader;
}

std::vector<std::uint8_t> encodeConfig(const DeviceConfig& config) {
    return std::visit(
        [](const auto& c) -> std::vector<std::uint8_t> {
            // The two encoders return arrays of different sizes; copying into a vector gives the
            // visit the single return type it needs.
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, FuelConfig>) {
                const auto b = encodeFuelConfig(c);
                return {b.begin(), b.end()};
            } else {
                const auto b = encodeReaderConfig(c);
                return {b.begin(), b.end()};
            }
        },
        config);
}

std::optional<DeviceConfig> decodeConfig(BlockLayout layout, std::span<const std::uint8_t> block) {
    if (layout == BlockLayout::Fuel) {
        if (auto c = decodeFuelConfig(block)) return DeviceConfig{*c};
    } else if (layout == BlockLayout::Reader) {
        if (auto c = decodeReaderConfig(block)) return DeviceConfig{*c};
    }
    // Reached for layout None and for a block the family's decoder refused.
    return std::nullopt;
}

const InterfaceWord& portOf(const DeviceConfig& config) {
    // The spelled-out reference return type matters: without it the lambda would return a copy and
    // the caller a dangling reference.
    return std::visit([](const auto& c) -> const InterfaceWord& { return c.port; }, config);
}

InterfaceWord& portOf(DeviceConfig& config) {
    return std::visit([](auto& c) -> InterfaceWord& { return c.port; }, config);
}

const CardReading& cardsOf(const DeviceConfig& config) {
    return std::visit([](const auto& c) -> const CardReading& { return c.cards; }, config);
}

}  // namespace zr::config
