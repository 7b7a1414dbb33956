/*
 * Fills the device's registers with a factory configuration block, then treats the stored bytes as
 * the source of its address and line settings. A write to the block and a power cycle both decode
 * it again through storedPort, but the write applies the address alone. Both hooks keep a
 * reference to the device, so it must outlive them.
 */
#include "sim/ConfigBehaviour.h"

#include "core/config/DeviceConfig.h"
#include "core/link/DeviceType.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

// A block as a device leaves the factory, at the line settings it was given.
config::DeviceConfig factoryBlock(const DeviceSetup& setup, config::BlockLayout layout) {
    // The alternative has to fit the layout, because storedPort later decodes the registers by
    // that same layout.
    config::DeviceConfig block = layout == config::BlockLayout::Fuel
                                     ? config::DeviceConfig{config::FuelConfig{}}
                                     : config::DeviceConfig{config::ReaderConfig{}};
    // A baud rate that has no speed index is stored as index 1.
    config::portOf(block) = {
        setup.address, static_cast<std::uint8_t>(platform::speedIndexOf(setup.line.baud).value_or(1)),
        static_cast<std::uint8_t>(setup.line.format)};
    std::visit(
        [&](auto& c) {
            c.cards.emMarine = (setup.caps & link::kCapEmMarine) != 0;
            c.cards.nfc = (setup.caps & link::kCapNfc) != 0;
        },
        block);
    return block;
}

// Gives nothing when the block does not decode, and the callers then leave the settings in force
// as they are. The length is in bytes and a register holds two, hence the halving.
std::optional<config::InterfaceWord> storedPort(const RegisterMemory& memory,
                                                config::BlockLayout layout, std::size_t length) {
    const auto bytes = memory.bytes(config::kRegConfig, static_cast<std::uint16_t>(length / 2));
    const auto block = config::decodeConfig(layout, bytes);
    if (!block) return std::nullopt;
    return config::portOf(*block);
}

}  // namespace

void installConfigBehaviour(VirtualDevice& device, const DeviceSetup& setup) {
    const config::BlockLayout layout = config::blockLayoutOf(setup.typeCode);
    const std::size_t length = config::blockLength(setup.typeCode);
    // A type without a block gets neither registers filled nor hooks.
    if (layout == config::BlockLayout::None) return;
    const auto registers = static_cast<std::uint16_t>(length / 2);

    device.withMemory([&](RegisterMemory& m) {
        m.setBytes(config::kRegConfig, config::encodeConfig(factoryBlock(setup, layout)));
    });

    device.onWrite(
        config::kRegConfig, registers,
        [&device, layout, length](RegisterMemory& m, std::uint16_t, std::span<const std::uint8_t>) {
            // The address is taken from the whole block in memory, so this works whichever of its
            // registers were written.
            if (const auto port = storedPort(m, layout, length)) device.setAddress(port->address);
            return std::optional<std::uint8_t>();
        });
    device.onPowerCycle([&device, layout, length](RegisterMemory& m) {
        const auto port = storedPort(m, layout, length);
        if (!port) return;
        device.setAddress(port->address);
        device.setLineSettings(
            {platform::speedFromIndex(port->speed), platform::formatFromIndex(port->format)});
    });
}

}  // namespace zr::sim
