/*
 * Converts the fuel controller's settings to and from the 28 bytes of its configuration block.
 * encodeFuelConfig and decodeFuelConfig mirror each other field by field through one table of byte
 * offsets, so a field added or moved in one has to change in the other as well. The port and card
 * registers have their own converters.
 */
#include "core/config/FuelConfig.h"

#include "core/config/BitFields.h"
#include "core/config/BlockBytes.h"

namespace zr::config {

namespace {
// Byte offsets of the registers inside the block.
constexpr std::size_t kModes = 0, kPort = 2, kCards = 4, kPeriodOff = 6, kPeriodEnable = 8,
                      kPeriodDriver = 10, kThreshold = 12, kTimeOffset = 14, kShiftStart = 16,
                      kShiftDuration = 18, kFactor = 20, kCutoff = 24;
}  // namespace

std::array<std::uint8_t, kFuelBlockBytes> encodeFuelConfig(const FuelConfig& c) {
    std::array<std::uint8_t, kFuelBlockBytes> b{};
    // Four selections are packed into the first register; decodeFuelConfig repeats the same number
    // pairs, and the two lists must stay equal.
    wire::putWord(
        b, kModes,
        static_cast<std::uint16_t>(bits::put(c.fuelOrder, 0, 3) | bits::put(c.accounting, 4, 3) |
                                   bits::put(c.valveMode, 8, 3) | bits::put(c.damping, 11, 3)));
    wire::putWord(b, kPort, encodeInterfaceWord(c.port));
    wire::putWord(b, kCards, encodeCardReading(c.cards, BlockLayout::Fuel));
    wire::putWord(b, kPeriodOff, c.periodOff);
    wire::putWord(b, kPeriodEnable, c.periodEnable);
    wire::putWord(b, kPeriodDriver, c.periodDriver);
    wire::putWord(b, kThreshold, c.threshold);
    // A negative offset travels as two's complement: -3 is sent as FFFD.
    wire::putWord(b, kTimeOffset, static_cast<std::uint16_t>(c.timeOffset));
    wire::putWord(b, kShiftStart, c.shiftStart);
    wire::putWord(b, kShiftDuration, c.shiftDuration);
    // The ten words before fill bytes 0 to 19; the two floats take 20 to 23 and 24 to 27, the end
    // of the block.
    wire::putFloat32(b, kFactor, c.conversionFactor);
    wire::putFloat32(b, kCutoff, c.valveCutoff);
    return b;
}

std::optional<FuelConfig> decodeFuelConfig(std::span<const std::uint8_t> b) {
    // Longer blocks are refused as well as shorter ones, and the fixed offsets below rely on this
    // check to stay inside the span.
    if (b.size() != kFuelBlockBytes) return std::nullopt;
    FuelConfig c;
    const std::uint16_t modes = wire::word(b, kModes);
    c.fuelOrder = bits::get(modes, 0, 3);
    c.accounting = bits::get(modes, 4, 3);
    c.valveMode = bits::get(modes, 8, 3);
    c.damping = bits::get(modes, 11, 3);
    c.port = decodeInterfaceWord(wire::word(b, kPort));
    c.cards = decodeCardReading(wire::word(b, kCards), BlockLayout::Fuel);
    c.periodOff = wire::word(b, kPeriodOff);
    c.periodEnable = wire::word(b, kPeriodEnable);
    c.periodDriver = wire::word(b, kPeriodDriver);
    c.threshold = wire::word(b, kThreshold);
    // The cast restores the sign: FFFD becomes -3 and not 65533.
    c.timeOffset = static_cast<std::int16_t>(wire::word(b, kTimeOffset));
    c.shiftStart = wire::word(b, kShiftStart);
    c.shiftDuration = wire::word(b, kShiftDuration);
    // A factor of 0 is kept as read; pulseFactorOf replaces it outside the block, so encoding
    // gives the 0 back.
    c.conversionFactor = wire::float32(b, kFactor);
    c.valveCutoff = wire::float32(b, kCutoff);
    return c;
}

}  // namespace zr::config
