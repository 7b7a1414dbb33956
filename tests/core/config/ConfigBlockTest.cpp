// The configuration blocks as they travel, with the worked examples of both families.
#include <gtest/gtest.h>

#include "core/config/DeviceConfig.h"
#include "core/config/RegisterWords.h"

namespace zr::config {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads one register at a byte offset, high byte first. The caller must leave room for two bytes,
// as there is no range check.
std::uint16_t wordAt(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// Builds a fuel block of the right length with only the modes register set, so a decoding test
// depends on that register alone.
Bytes fuelBlock(std::uint16_t modes) {
    Bytes b(kFuelBlockBytes, 0);
    b[0] = static_cast<std::uint8_t>(modes >> 8);
    b[1] = static_cast<std::uint8_t>(modes);
    return b;
}

// The four fields are three bits wide and start at bits 0, 4, 8 and 11. In 0x0A25 the low digits 5
// and 2 are fuel order and accounting. The digit A, binary 1010, spans two fields: its lower three
// bits give valve mode 2, and its top bit is the lowest bit of damping, giving 1.
TEST(FuelConfigBlock, ModesRegisterHoldsFourFields) {
    // 0x0A25: fuel order 5, accounting 2, valve mode 2, damping entry 1 (100 ms).
    const auto c = decodeFuelConfig(fuelBlock(0x0A25));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fuelOrder, 5);
    EXPECT_EQ(c->accounting, 2);
    EXPECT_EQ(c->valveMode, 2);
    EXPECT_EQ(c->damping, 1);
    EXPECT_EQ(wordAt(encodeConfig(*c), 0), 0x0A25);
}

TEST(FuelConfigBlock, SixteenBitRegistersHighByteFirstFloatsInMemoryOrder) {
    FuelConfig c;
    c.port = {0xD5, 3, 2};
    c.periodOff = 0x1234;
    c.periodEnable = 300;
    c.periodDriver = 0xFFFF;
    c.threshold = 5;
    c.timeOffset = -3;
    c.shiftStart = 1320;
    c.shiftDuration = 240;
    c.conversionFactor = 2.5f;  // 0x40200000
    c.valveCutoff = -1.0f;      // 0xBF800000
    const Bytes b = encodeConfig(c);
    ASSERT_EQ(b.size(), kFuelBlockBytes);
    // The address takes the low byte, and the other two port fields start at bits 8 and 11.
    EXPECT_EQ(wordAt(b, 2), (2u << 11) | (3u << 8) | 0xD5);
    EXPECT_EQ((Bytes{b[6], b[7]}), (Bytes{0x12, 0x34}));
    EXPECT_EQ(wordAt(b, 10), 0xFFFF);
    // A negative offset travels as 16-bit two's complement, so -3 is 0xFFFD and must be
    // sign-extended on reading.
    EXPECT_EQ(wordAt(b, 14), 0xFFFD);
    EXPECT_EQ(wordAt(b, 16), 1320);
    // The floats do not follow the byte order of the registers: 2.5f is 0x40200000 and travels as
    // 00 00 20 40, lowest byte first.
    EXPECT_EQ((Bytes(b.begin() + 20, b.end())),
              (Bytes{0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x80, 0xBF}));
    // The round trip also covers fields whose offsets are not checked above, such as periodEnable
    // and threshold.
    EXPECT_EQ(decodeFuelConfig(b), c);
}

// Each mode needs five bits but has only a nibble in the low byte: output 1 uses bits 0..3 and 8,
// output 2 bits 4..7 and 9. Inversion sits in bits 14 and 15. For modes 3 and 17 with output 1
// inverted, the nibbles give 0x13, bit 9 adds 0x200 and bit 14 adds 0x4000, which makes 0x4213.
TEST(ReaderConfigBlock, OutputModesSplitOverNibblesAndBitsEightAndNine) {
    const struct {
        std::uint8_t mode1, mode2;
        bool inv1, inv2;
        std::uint16_t word;
    } cases[] = {
        {17, 0, false, false, 0x0101},  // mode 17 takes its fifth bit from bit 8
        {17, 0, true, true, 0xC101},   {0, 16, false, true, 0x8200},
        {11, 5, false, false, 0x005B}, {3, 17, true, false, 0x4213},
    };
    for (const auto& t : cases) {
        ReaderConfig c;
        c.mode = {t.mode1, t.mode2};
        c.inverted = {t.inv1, t.inv2};
        const Bytes b = encodeConfig(c);
        EXPECT_EQ(wordAt(b, 0), t.word) << int{t.mode1} << "/" << int{t.mode2};
        const auto back = decodeReaderConfig(b);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->mode, c.mode);
        EXPECT_EQ(back->inverted, c.inverted);
    }
}

// The arrays are indexed by output, but the block places both outputs' first values before their
// second ones. Four different numbers make any swap visible.
TEST(ReaderConfigBlock, ValuesAreInterleavedByValue) {
    ReaderConfig c;
    c.value1 = {1, 2};
    c.value2 = {3, 4};
    const Bytes b = encodeConfig(c);
    EXPECT_EQ(wordAt(b, 6), 1);   // 0035 value 1 of output 1
    EXPECT_EQ(wordAt(b, 8), 2);   // 0036 value 1 of output 2
    EXPECT_EQ(wordAt(b, 10), 3);  // 0037 value 2 of output 1
    EXPECT_EQ(wordAt(b, 12), 4);  // 0038 value 2 of output 2
}

// Decoding keeps only known fields, so reading a block and writing it back does not preserve other
// bits. A block of all ones shows which bits each family owns.
TEST(ConfigBlocks, BitsOutsideTheFieldsAreWrittenAsZero) {
    Bytes fuel(kFuelBlockBytes, 0xFF);
    Bytes fuelBack = encodeConfig(*decodeConfig(BlockLayout::Fuel, fuel));
    EXPECT_EQ(wordAt(fuelBack, 0), 0x3F77);  // bits 3, 7, 14, 15 cleared
    EXPECT_EQ(wordAt(fuelBack, 2), 0x3FFF);  // bits 14, 15 cleared
    EXPECT_EQ(wordAt(fuelBack, 4), 0xF7FF);  // bit 11 is not a fuel controller's

    Bytes reader(kReaderBlockBytes, 0xFF);
    Bytes readerBack = encodeConfig(*decodeConfig(BlockLayout::Reader, reader));
    EXPECT_EQ(wordAt(readerBack, 0), 0xC3FF);  // bits 10..13 cleared
    EXPECT_EQ(wordAt(readerBack, 4), 0xBFFF);  // bit 14 is not a reader's
}

// The same word is decoded twice. A fuel controller takes its three flags from bits 12..14 and a
// reader from bits 11..13, so the layout must be known before the word can be interpreted.
TEST(ConfigBlocks, CardReadingBitsMeanDifferentThingsPerFamily) {
    const std::uint16_t bit11to14 = 0x7800;
    const CardReading fuel = decodeCardReading(bit11to14, BlockLayout::Fuel);
    EXPECT_TRUE(fuel.enableAck && fuel.inverseByteOrder && fuel.oldVrfc);
    EXPECT_FALSE(fuel.oneWireOutput || fuel.legacy);
    const CardReading reader = decodeCardReading(bit11to14, BlockLayout::Reader);
    EXPECT_TRUE(reader.oneWireOutput && reader.enableAck && reader.legacy);
    EXPECT_FALSE(reader.inverseByteOrder || reader.oldVrfc);
}

TEST(ConfigBlocks, CardNumberFormatIsTakenModuloFive) {
    const std::pair<std::uint8_t, int> cases[] = {{0, 0}, {4, 4}, {5, 0}, {6, 1}, {7, 2}};
    for (const auto& [stored, shown] : cases) {
        // The format occupies three bits from bit 5, so 5, 6 and 7 can be stored although five
        // formats exist. They are shown as 0, 1 and 2.
        const auto w =
            decodeCardReading(static_cast<std::uint16_t>(stored << 5), BlockLayout::Reader);
        EXPECT_EQ(w.cardFormat, stored);  // kept as stored, so that it is written back unchanged
        EXPECT_EQ(shownCardFormat(w.cardFormat), shown);
    }
}

// Lengths are matched exactly, so a block of one family is refused as the other. Types 42 and 99
// have length 0, which marks a type without a configuration block.
TEST(ConfigBlocks, WrongLengthsAndTypesHaveNoBlock) {
    EXPECT_FALSE(decodeConfig(BlockLayout::Fuel, Bytes(kReaderBlockBytes, 0)));
    EXPECT_FALSE(decodeConfig(BlockLayout::Reader, Bytes(kFuelBlockBytes, 0)));
    const std::pair<std::uint8_t, std::size_t> lengths[] = {{53, 28}, {64, 28}, {52, 14}, {63, 14},
                                                            {71, 14}, {72, 14}, {42, 0},  {99, 0}};
    for (const auto& [type, length] : lengths) EXPECT_EQ(blockLength(type), length) << int{type};
}

}  // namespace
}  // namespace zr::config
