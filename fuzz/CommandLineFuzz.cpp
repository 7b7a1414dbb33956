// Command lines typed by a user: zrsim's options (one device, or a line of several in
// --device entries), those of zrsim make-image, zrconf's start words and options, and the
// strict numbers both zrctl and zrsim take, and zrctl's device sides (dev:PORT@ADDR) and
// port lists. The input is the arguments separated by zero
// bytes. Whatever they hold, a parse either refuses with a message that names the option,
// or gives values within their ranges; a number is taken only when it is all digits.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>

#include "core/config/TextFields.h"
#include "core/fleet/FleetArguments.h"
#include "core/app/StartOptions.h"
#include "core/link/ModbusFrame.h"
#include "core/platform/LineSettings.h"
#include "core/platform/NumberText.h"
#include "core/firmware/CompileTime.h"
#include "core/firmware/ImageFile.h"
#include "core/link/DeviceType.h"
#include "sim/MakeImage.h"
#include "sim/SimOptions.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

std::vector<std::string> argumentsOf(std::string_view text) {
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

bool allOf(std::string_view text, bool (*digit)(char)) {
    for (const char c : text)
        if (!digit(c)) return false;
    return !text.empty();
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void checkNumbers(const std::string& text) {
    if (const auto reg = platform::parseHexDigits(text, 4)) {
        ZR_FUZZ_CHECK(text.size() <= 4 && allOf(text, isHex));
        unsigned expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected, 16);
        ZR_FUZZ_CHECK(*reg == expected);
    } else {
        ZR_FUZZ_CHECK(text.empty() || text.size() > 4 || !allOf(text, isHex));
    }
    const auto count = platform::parseDecimalDigits(text, link::kMaxReadCount);
    ZR_FUZZ_CHECK(!count || (allOf(text, isDecimal) && *count <= link::kMaxReadCount));
    const auto speed = platform::parseDecimalDigits(text, 0xFFFFFFFFu);
    if (allOf(text, isDecimal) && text.find_first_not_of('0') != std::string::npos &&
        text.size() - text.find_first_not_of('0') <= 9)
        ZR_FUZZ_CHECK(speed.has_value());
}

// zrconf's words: kept whole for a restart; --help and --version only when given.
void checkStartOptions(const std::vector<std::string>& args) {
    std::string error;
    const auto start = app::parseStartOptions(args, error);
    if (!start) {
        ZR_FUZZ_CHECK(!error.empty());
        return;
    }
    const auto given = [&](const char* word) {
        return std::find(args.begin(), args.end(), word) != args.end();
    };
    ZR_FUZZ_CHECK(start->arguments == args);
    ZR_FUZZ_CHECK(!start->help || given("--help") || given("-h"));
    ZR_FUZZ_CHECK(!start->version || given("--version"));
    ZR_FUZZ_CHECK(start->screenshotDelayMs >= 0);
    ZR_FUZZ_CHECK(start->screenshotDelayMs == 0 || !start->screenshotFolder.empty());
    ZR_FUZZ_CHECK(!(start->writeMode && start->decoderMenu));
}

// A device side keeps the port as given and an address that a device can have; a port
// list gives back its text when joined again.
void checkFleetArguments(const std::string& a) {
    if (const auto device = fleet::parseDeviceAt(a)) {
        ZR_FUZZ_CHECK(device->address != 0);
        ZR_FUZZ_CHECK(a == std::string(fleet::kDevicePrefix) + device->port + "@" +
                               config::addressText(device->address) ||
                      a.size() == fleet::kDevicePrefix.size() + device->port.size() + 3);
    }
    if (const auto ports = fleet::splitPortList(a)) {
        std::string joined;
        for (const auto& p : *ports) {
            ZR_FUZZ_CHECK(!p.empty());
            joined += (joined.empty() ? "" : ",") + p;
        }
        ZR_FUZZ_CHECK(joined == a);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args =
        argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& a : args) {
        checkNumbers(a);
        checkFleetArguments(a);
    }
    checkStartOptions(args);

    std::string imageError;
    if (const auto image = sim::parseMakeImageOptions(args, imageError)) {
        ZR_FUZZ_CHECK(imageError.empty());
        const std::string prefix(link::versionPrefix(image->typeCode));
        ZR_FUZZ_CHECK(!prefix.empty());
        // "DOZE-01.30": what the device's 10 version bytes hold and the type check reads.
        ZR_FUZZ_CHECK(image->versionText.size() == 10 &&
                      image->versionText.starts_with(prefix + "-"));
        ZR_FUZZ_CHECK(image->payloadSize >= 1 && image->payloadSize <= firmware::kMaxPayload);
        ZR_FUZZ_CHECK(!image->out.empty());
        ZR_FUZZ_CHECK(!image->compileDate || firmware::parseCompileDate(*image->compileDate));
    } else {
        ZR_FUZZ_CHECK(!imageError.empty());
    }

    std::string error;
    const auto options = sim::parseSimOptions(args, error);
    if (!options) {
        ZR_FUZZ_CHECK(!error.empty());
        return 0;
    }
    ZR_FUZZ_CHECK(error.empty());
    const auto line = options->devices();
    ZR_FUZZ_CHECK(!line.empty() && line.size() <= sim::PtyEndpoint::kMaxDevices);
    for (const auto& d : line) {
        ZR_FUZZ_CHECK(d.device.address != 0);
        ZR_FUZZ_CHECK(platform::speedIndexOf(d.device.line.baud).has_value());
        ZR_FUZZ_CHECK((d.device.protectionLevel == 0) == d.device.password.empty());
        ZR_FUZZ_CHECK(d.device.protectionLevel <= 2);
        ZR_FUZZ_CHECK(d.device.password.empty() || d.device.password.size() == 8);
        ZR_FUZZ_CHECK(d.device.latencyMs >= 0 && d.device.latencyMs <= 10000);
        ZR_FUZZ_CHECK(d.ignoreWritesFirst >= 0 && d.ignoreWritesFirst <= 0xFFFF);
        ZR_FUZZ_CHECK(d.ignoreWritesCount >= 0 && d.ignoreWritesCount <= 65535);
    }
    return 0;
}
