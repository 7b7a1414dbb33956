// The firmware loader's answers and the answer to the search probe: the first byte is
// the address the answer is checked against, the rest is what came off the line. The
// device side's request parse runs on the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/link/LoaderFrame.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t address = data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    if (const auto answer = link::checkLoaderAnswer(bytes, address)) {
        // An accepted answer is a frame our own encoder would build, within what came.
        const link::Bytes again =
            link::buildLoaderAnswer(address, answer->freeByte, answer->command, answer->data);
        ZR_FUZZ_CHECK(again.size() <= bytes.size());
        ZR_FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin()));
    }
    if (const auto found = link::checkSearchAnswer(bytes)) {
        ZR_FUZZ_CHECK(found->address == bytes[1] && found->typeCode == bytes[5]);
    }

    if (link::looksLikeLoaderRequest(bytes)) {
        const auto length = link::loaderRequestLength(bytes);
        if (length && *length <= bytes.size()) {
            if (const auto request = link::parseLoaderRequest(bytes.first(*length))) {
                const link::Bytes again = link::buildLoaderRequest(
                    request->address, request->command, request->payload, request->sendTime);
                ZR_FUZZ_CHECK(
                    std::equal(again.begin(), again.end(), bytes.begin(), bytes.begin() + *length));
            }
        }
    }
    return 0;
}
