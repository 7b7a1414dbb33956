// The ".eraw" image file from outside: Parse image for each served type, the shape
// reader of the reference server and the store's header reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/app/Log.h"
#include "core/firmware/CompileTime.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr;
    const std::span<const std::uint8_t> file(data, size);
    app::NullLog log;
    for (std::uint8_t type : {0x34, 0x35, 0x3F, 0x40, 0x47, 0x48}) {
        const auto check = firmware::parseImage(file, {type, 8143133}, log);
        if (check.accepted && (!check.image || check.image->payload.size() > firmware::kMaxPayload))
            __builtin_trap();
    }
    firmware::readImageLayout(file);
    firmware::storedImage(file);
    firmware::parseCompileDate(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
