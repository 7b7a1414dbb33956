// Command script files given to "zrctl script run". Whatever a file holds, every command
// taken from it is one a device can be sent: an address other than the broadcast one,
// whole registers within one request and below 10000 hex, a time-out in range, data of
// the byte count; its frame reads back as the same request. Problems name lines of the
// file in order, and every text for the user is valid UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/Language.h"
#include "core/link/ModbusFrame.h"
#include "core/scripts/ScriptFile.h"
#include "core/scripts/ScriptRunner.h"
#include "support/FuzzCheck.h"

using namespace zr;
using namespace zr::scripts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::Russian : app::Language::English);
    const ParsedScript s = parseScript(file);
    const int lines = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;

    int last = 0;
    for (const ScriptProblem& p : s.problems) {
        ZR_FUZZ_CHECK(p.line > last && p.line <= lines);
        last = p.line;
        ZR_FUZZ_CHECK_TEXT(p.message);
    }
    for (const ScriptCommand& c : s.commands) {
        const bool write = c.kind == ScriptCommandKind::Write;
        ZR_FUZZ_CHECK(c.address != 0);
        ZR_FUZZ_CHECK(c.byteCount >= 2 && c.byteCount % 2 == 0);
        ZR_FUZZ_CHECK(c.byteCount <= (write ? kMaxWriteBytes : kMaxReadBytes));
        ZR_FUZZ_CHECK(c.reg + c.registerCount() - 1 <= 0xFFFF);
        ZR_FUZZ_CHECK(c.timeout.count() >= 1 && c.timeout.count() <= kMaxTimeoutMs);
        ZR_FUZZ_CHECK(write ? c.data.size() == c.byteCount
                            : c.data.empty() || c.data.size() == c.byteCount);
        const auto request = link::parseRequest(commandFrame(c));
        ZR_FUZZ_CHECK(request.has_value());
        ZR_FUZZ_CHECK(request->address == c.address && request->reg == c.reg &&
                      request->count == c.registerCount());
        ZR_FUZZ_CHECK(!write || request->data == c.data);
        ZR_FUZZ_CHECK_TEXT(dryRunText(c, scriptDecoderFamily(s.commands)));
    }
    return 0;
}
