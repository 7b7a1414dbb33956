/*
 * Turns the raw values read from a device into a family, display texts and a version number that
 * can be compared. The served check and both titles go through familyOf, so a type code added
 * there counts as served at once. versionPrefix keeps a switch of its own and has to be extended
 * separately.
 */
#include "core/link/DeviceType.h"

#include <cstdio>

#include "core/app/Language.h"
#include "core/platform/Cp1251.h"

namespace zr::link {

using app::tr2;

bool isServedType(std::uint8_t code) { return familyOf(code) != Family::None; }

Family familyOf(std::uint8_t code) {
    switch (code) {
        case kTypeVaza:
        case kTypeZova:
        case kTypeVivo: return Family::CardReader;
        case kTypeDoze:
        case kTypeDuzi: return Family::FuelController;
        case kTypeTagReader: return Family::TagReader;
        default: return Family::None;
    }
}

std::string_view versionPrefix(std::uint8_t code) {
    switch (code) {
        case kTypeVaza: return "VAZA";
        case kTypeDoze: return "DOZE";
        case kTypeZova:
        case kTypeTagReader: return "ZOVA";
        case kTypeDuzi: return "DUZI";
        case kTypeVivo: return "VIVO";
        default: return {};
    }
}

std::string familyTitle(std::uint8_t code) {
    switch (familyOf(code)) {
        case Family::CardReader: return "ZR-CardReader Raze";
        case Family::FuelController:
            return tr2("Контроллер заправки VURE Raze", "VURE Raze fuelling controller");
        case Family::TagReader:
            return tr2("Считыватель магнитных меток RE-Zezoro-D", "RE-Zezoro-D magnetic tag reader");
        case Family::None: break;
    }
    return "?????";
}

std::string typeTitle(std::uint8_t code, std::uint8_t caps) {
    std::string title = familyTitle(code);
    if (familyOf(code) == Family::TagReader || familyOf(code) == Family::None) return title;
    const bool em = caps & kCapEmMarine;
    const bool nfc = caps & kCapNfc;
    if (em && nfc)
        title += " (EM+NFC)";
    else if (em)
        title += " (EM)";
    else if (nfc)
        title += " (NFC)";
    if (caps & kCapWiegand) title += " + Wiegand";
    return title;
}

std::string serialText(std::uint32_t serial) {
    if (serial > 8499999u) return "??????";
    return std::to_string(serial);
}

std::string versionTextFromBytes(std::span<const std::uint8_t> bytes) {
    std::string raw;
    // The size test comes first, so a span shorter than 10 bytes ends the loop without a read past
    // its end, and no zero byte is required.
    for (std::size_t i = 0; i < bytes.size() && i < 10 && bytes[i] != 0; ++i)
        raw += static_cast<char>(bytes[i]);
    return platform::cp1251ToUtf8(raw);
}

int parseFirmwareVersion(std::string_view versionText) {
    // substr(4) throws on a text shorter than 4 characters, so this test has to come first. The
    // four skipped characters are not compared with any prefix.
    if (versionText.size() <= 4) return 0;
    const std::string tail(versionText.substr(4));
    int major = 0;
    int minor = 0;
    if (std::sscanf(tail.c_str(), "-%d.%d", &major, &minor) != 2) return 0;
    // Numbers sort like versions as long as minor stays below 100: 2.14 gives 214 and 3.0 gives
    // 300.
    return major * 100 + minor;
}

}  // namespace zr::link
