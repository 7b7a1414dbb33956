// The decoders of register blocks that a device sends, each followed by its encoder:
// what was decoded must encode to bytes that decode to the same again (the window
// writes back what it read), and texts must be fit to show. Every decoder takes what it
// needs from the start of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/cards/NewCards.h"
#include "core/config/DeviceClock.h"
#include "core/config/DeviceConfig.h"
#include "core/config/RegisterWords.h"
#include "core/link/DeviceType.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Brings the encoders' differing container types to one vector type, so that their results can be
// compared with input bytes by ==.
template <typename Container>
Bytes bytesOf(const Container& c) {
    return Bytes(c.begin(), c.end());
}

// Compares the first encoding with the second, not with the input, so bits that the decoder drops
// do not count as a failure.
void configBlock(config::BlockLayout layout, std::size_t blockBytes,
                 std::span<const std::uint8_t> in) {
    const auto whole = config::decodeConfig(layout, in);
    // A block of any other length must be refused. The check at the exact length is one-sided
    // here; the decode of the prefix below demands success.
    ZR_FUZZ_CHECK(!whole || in.size() == blockBytes);
    if (in.size() < blockBytes) return;
    // Cutting the input to blockBytes lets longer inputs reach the round trip too.
    const auto decoded = config::decodeConfig(layout, in.first(blockBytes));
    ZR_FUZZ_CHECK(decoded.has_value());
    ZR_FUZZ_CHECK(config::layoutOf(*decoded) == layout);
    const Bytes once = config::encodeConfig(*decoded);
    ZR_FUZZ_CHECK(once.size() == blockBytes);
    const auto again = config::decodeConfig(layout, once);
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(config::encodeConfig(*again) == once);
}

void registerWords(std::span<const std::uint8_t> in) {
    if (in.size() < 2) return;
    // High byte first: 0x12 0x34 gives 0x1234.
    const auto value = static_cast<std::uint16_t>((in[0] << 8) | in[1]);
    const auto port = config::decodeInterfaceWord(value);
    // The decoded values are compared, not the words, so a bit of the word that has no place in
    // them may be lost.
    ZR_FUZZ_CHECK(config::decodeInterfaceWord(config::encodeInterfaceWord(port)) == port);
    for (const auto layout : {config::BlockLayout::Fuel, config::BlockLayout::Reader}) {
        const auto cards = config::decodeCardReading(value, layout);
        ZR_FUZZ_CHECK(config::decodeCardReading(config::encodeCardReading(cards, layout), layout) ==
                      cards);
        // Must be a valid index below kCardFormatCount, whatever format the word held.
        const int shown = config::shownCardFormat(cards.cardFormat);
        ZR_FUZZ_CHECK(shown >= 0 && shown < config::kCardFormatCount);
    }
}

void newCard(std::span<const std::uint8_t> in) {
    // Both forms are decoded at any input length, even empty, and the format must still be 0 to 2.
    // Only the newer form with at least 7 bytes goes on to the number and the round trip.
    for (const bool legacy : {false, true}) {
        const cards::TInputRow card = cards::decodeNewCardBlock(in, legacy);
        ZR_FUZZ_CHECK(card.format >= 0 && card.format <= 2);
        if (in.size() < 7 || legacy) continue;
        ZR_FUZZ_CHECK(card.number < (std::uint64_t{1} << 48));
        // The simulator's encoder gives the same card back.
        const int deviceForm = in[0] & 0x03;
        // The form comes from the low two bits of the first byte, not from card.format: those bits
        // can be 0 to 3, while format ends at 2. A first byte of 0x07 gives form 3.
        ZR_FUZZ_CHECK(cards::decodeNewCardBlock(cards::encodeNewCardBlock(card.number, deviceForm),
                                                false) == card);
    }
}

void clockAndVersion(std::span<const std::uint8_t> in) {
    // Stricter than the config blocks: any four bytes, even ones that make no real date, must come
    // back unchanged.
    if (in.size() >= 4)
        ZR_FUZZ_CHECK(bytesOf(config::encodeDeviceTime(config::decodeDeviceTime(in))) ==
                      Bytes(in.begin(), in.begin() + 4));
    const std::string version =
        link::versionTextFromBytes(in.first(std::min<std::size_t>(in.size(), 10)));
    ZR_FUZZ_CHECK_TEXT(version);
    // The result is dropped; the call only has to get through whatever text the bytes gave.
    link::parseFirmwareVersion(version);
}

void protectionData(std::span<const std::uint8_t> in) {
    // Reading ten bytes here relies on the decoder refusing shorter input.
    if (const auto set = protection::decodeSetProtection(in))
        ZR_FUZZ_CHECK(bytesOf(protection::encodeSetProtection(set->level, set->password)) ==
                      Bytes(in.begin(), in.begin() + 10));
    if (const auto password = protection::decodePassword(in))
        ZR_FUZZ_CHECK(password->size() == protection::kPasswordLength);
    // Unlike the password, a key cannot be refused and may be shorter than kKeyLength, so only the
    // upper limit is checked.
    const std::string key = protection::decodeKey(in);
    ZR_FUZZ_CHECK(key.size() <= protection::kKeyLength);
    ZR_FUZZ_CHECK(protection::decodeKey(protection::encodeKey(key)) == key);
}

void userString(std::span<const std::uint8_t> in) {
    const std::string text = config::decodeUserString(in);
    ZR_FUZZ_CHECK_TEXT(text);
    // The first encoding may differ from the input; from then on the bytes must stay fixed.
    const auto once = config::encodeUserString(text);
    const std::string again = config::decodeUserString(once);
    ZR_FUZZ_CHECK_TEXT(again);
    ZR_FUZZ_CHECK(config::encodeUserString(again) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    configBlock(config::BlockLayout::Fuel, config::kFuelBlockBytes, in);
    configBlock(config::BlockLayout::Reader, config::kReaderBlockBytes, in);
    registerWords(in);
    newCard(in);
    clockAndVersion(in);
    protectionData(in);
    userString(in);
    return 0;
}
