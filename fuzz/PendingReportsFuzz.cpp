// The file of production reports not sent yet, as the program finds it at start: any
// bytes at all. Every tag read writes back and reads again as the same tag, and what is
// said of a line that is no tag is one printable line of whole characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/PendingReports.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const net::PendingReportsRead read = net::readPendingReports(text);
    for (const net::PendingTag& tag : read.tags) {
        ZR_FUZZ_CHECK(tag.reportsSent >= 0 && tag.reportsSent < net::kReportsPerTag);
        ZR_FUZZ_CHECK_TEXT(tag.executor);
    }
    for (const std::string& line : read.badLines) {
        ZR_FUZZ_CHECK_TEXT(line);
        ZR_FUZZ_CHECK(line.size() <= 100);
        for (const char c : line) ZR_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    const net::PendingReportsRead again =
        net::readPendingReports(net::pendingReportsText(read.tags));
    ZR_FUZZ_CHECK(again.tags == read.tags);
    ZR_FUZZ_CHECK(again.badLines.empty());
    return 0;
}
