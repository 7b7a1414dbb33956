// The first exchanges with a device, as the link restart runs them, against a device
// that answers whatever the fuzzer scripts (see support/ScriptedLine.h): identification,
// serial number and version text, protection level, surname flag, the configuration
// block and the identifier string. The first byte picks the language of the messages.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/Language.h"
#include "core/config/ConfigReader.h"
#include "core/config/DeviceConfig.h"
#include "core/link/DeviceType.h"
#include "core/link/Features.h"
#include "core/link/Identification.h"
#include "core/protection/Protection.h"
#include "core/config/UserString.h"
#include "support/FuzzCheck.h"
#include "support/NoSleepClock.h"
#include "support/ScriptedLine.h"

using namespace zr;
using namespace std::chrono_literals;

namespace {

void checkRead(const config::ReadConfigResult& read, std::uint8_t typeCode) {
    if (!read.ok()) {
        ZR_FUZZ_CHECK(!read.image && !read.fuelPage && !read.readerPage);
        return;
    }
    // A block that was read is what the settings page shows and a save writes back: it
    // has the layout of the family, and writing it unchanged sends the bytes that came.
    ZR_FUZZ_CHECK(read.image.has_value());
    ZR_FUZZ_CHECK(config::encodeConfig(*read.image).size() == read.raw.size());
    const bool fuel = link::familyOf(typeCode) == link::Family::FuelController;
    ZR_FUZZ_CHECK(fuel ? read.fuelPage.has_value() : read.readerPage.has_value());
    if (read.userString) ZR_FUZZ_CHECK_TEXT(*read.userString);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    app::setLanguage(data[0] & 1 ? app::Language::English : app::Language::Russian);
    fuzz::ScriptedLine line(std::span(data + 1, size - 1));
    link::ModbusLink link(line);
    test::NoSleepClock clock;
    fuzz::CheckingLog log;

    const link::IdentifyResult id =
        link::identifyAttempts(link, clock, log, link::kLinkRestartAttempts);
    if (!id.identified()) return 0;
    ZR_FUZZ_CHECK(link::isServedType(id.typeCode));

    link::DeviceIdentity identity{id.typeCode, id.caps};
    if (const auto serial = link::readSerialNumber(link, clock, 200ms)) {
        identity.serial = *serial;
        ZR_FUZZ_CHECK_TEXT(link::serialText(*serial));
    }
    if (const auto version = link::readVersionText(link, clock, 200ms)) {
        ZR_FUZZ_CHECK(version->size() <= 30);  // ten characters of at most three bytes
        ZR_FUZZ_CHECK_TEXT(*version);
        identity.versionText = *version;
        identity.firmwareVersion = link::parseFirmwareVersion(*version);
    }
    const link::DeviceFeatures features =
        link::features(identity.typeCode, identity.caps, identity.firmwareVersion);
    ZR_FUZZ_CHECK_TEXT(link::typeTitle(identity.typeCode, features.caps));

    const bool fuel = link::familyOf(identity.typeCode) == link::Family::FuelController;
    const bool protection = fuel && features.protection;
    if (protection) {
        if (const auto level = protection::readProtectionLevel(link, clock))
            ZR_FUZZ_CHECK(protection::levelItem(*level) >= 0 && protection::levelItem(*level) < 3);
    }
    std::uint16_t surnames = 0;
    link.readOne(0x002C, 100ms, surnames);

    const auto read = config::readConfiguration(
        link, log, {identity.typeCode, 1, true, protection && features.userString});
    checkRead(read, identity.typeCode);

    if (const auto text = config::readUserString(link, log, config::UserStringReader::Button))
        ZR_FUZZ_CHECK_TEXT(*text);
    return 0;
}
