// The line scan's ranges as a user types them (zrctl scan --addrs --speeds --formats, the
// scan dialog's fields). The input is the three texts separated by zero bytes. Whatever
// they hold, a parse refuses with a message, or gives what a scan may try: addresses
// 01..FF each once, speeds of the speed list each once, formats each once; and addresses
// written back as text read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/Language.h"
#include "core/session/ScanPlanText.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

template <typename T>
bool eachOnce(std::vector<T> list) {
    std::sort(list.begin(), list.end());
    return std::adjacent_find(list.begin(), list.end()) == list.end();
}

std::string_view field(std::string_view text, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t zero = text.find('\0');
        if (zero == std::string_view::npos) return {};
        text.remove_prefix(zero + 1);
    }
    return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::English : app::Language::Russian);
    std::string error;

    if (const auto addresses = session::parseScanAddresses(field(text, 0), error)) {
        ZR_FUZZ_CHECK(!addresses->empty() && addresses->size() <= 255);
        ZR_FUZZ_CHECK(std::find(addresses->begin(), addresses->end(), 0) == addresses->end());
        ZR_FUZZ_CHECK(eachOnce(*addresses));
        const std::string written = session::scanAddressesText(*addresses);
        ZR_FUZZ_CHECK_TEXT(written);
        std::string again;
        const auto back = session::parseScanAddresses(written, again);
        ZR_FUZZ_CHECK(back && *back == *addresses);
    } else {
        ZR_FUZZ_CHECK(!error.empty());
    }

    error.clear();
    if (const auto speeds = session::parseScanSpeeds(field(text, 1), error)) {
        ZR_FUZZ_CHECK(!speeds->empty() && eachOnce(*speeds));
        for (const int baud : *speeds) ZR_FUZZ_CHECK(platform::speedIndexOf(baud).has_value());
    } else {
        ZR_FUZZ_CHECK(!error.empty());
    }

    error.clear();
    if (const auto formats = session::parseScanFormats(field(text, 2), error)) {
        ZR_FUZZ_CHECK(!formats->empty() && formats->size() <= 4 && eachOnce(*formats));
    } else {
        ZR_FUZZ_CHECK(!error.empty());
    }
    return 0;
}
