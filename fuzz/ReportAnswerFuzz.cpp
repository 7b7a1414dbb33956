// The production database's answers: the "OK" check and the text shown for any other
// answer; and the URL encoding of the texts that go to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/net/ProductionReport.h"
#include "core/net/UrlEncoding.h"
#include "core/platform/Cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const net::ReportAnswer answer = net::readReportAnswer(body);
    if (answer.confirmed != (body.substr(0, 2) == "OK")) __builtin_trap();
    if (!answer.confirmed) {
        // One line of whole characters that the log can show.
        if (answer.logText.empty() || answer.logText.size() > 200 ||
            !platform::isValidUtf8(answer.logText))
            __builtin_trap();
        for (const char c : answer.logText)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    }
    // Whatever the text, its encoding carries nothing that would end or split the value.
    for (const char c : net::urlEncode1251(body)) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && c != '+' && c != '%') __builtin_trap();
    }
    return 0;
}
