// The update server's answers and requests from outside: the client's checks of query and
// download answers (with the names they would give a file) and the reference server's
// reading of requests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/firmware/ImageName.h"
#include "core/firmware/UpdateMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr::firmware;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::uint32_t id =
        size >= 9 ? (data[5] | (data[6] << 8) | (data[7] << 16) | (std::uint32_t{data[8]} << 24))
                  : 0;
    if (const auto answer = decodeQueryAnswer(bytes, id)) {
        if (isSafeImageName(answer->name) && (answer->name.find('/') != std::string::npos ||
                                              answer->name.find("..") != std::string::npos))
            __builtin_trap();
        versionAfterDash(answer->name);
        typedVersion(answer->name);
    }
    // A download answer checked against a query answer read from its own first bytes.
    QueryAnswer query;
    query.length = size >= 30 ? (data[26] | (data[27] << 8)) : 0;
    query.name = "DOZE-01.30";
    decodeDownloadAnswer(bytes, query);
    decodeQueryRequest(bytes);
    decodeDownloadRequest(bytes);
    requestSize(bytes);
    isSafeImageName(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
