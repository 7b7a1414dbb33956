// The check of a device's answer, and the device side's parse of a request: the first
// byte is the address the answer is checked against, the rest is what came off the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/link/ModbusFrame.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, const link::Bytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

void checkAnswer(std::uint8_t address, std::span<const std::uint8_t> answer) {
    const link::AnswerCheck check = link::validateAnswer(answer, address);
    if (check.error == link::LinkError::ExceptionAnswer) {
        ZR_FUZZ_CHECK(link::isExceptionAnswer(answer.first(link::kExceptionAnswerLength)));
        return;
    }
    if (!check.ok()) {
        ZR_FUZZ_CHECK(check.data.empty());
        return;
    }
    // What was accepted is a whole frame from this address that our own encoder would
    // have built, and the data lies inside it.
    ZR_FUZZ_CHECK(check.data.data() >= answer.data() &&
                  check.data.data() + check.data.size() <= answer.data() + answer.size());
    if (answer[1] == link::kReadHolding) {
        ZR_FUZZ_CHECK(check.data.size() == answer[2]);
        ZR_FUZZ_CHECK(startsWith(answer, link::buildReadAnswer(address, check.data)));
    } else {
        ZR_FUZZ_CHECK(answer[1] == link::kWriteMultiple && check.data.size() == 6);
        ZR_FUZZ_CHECK(startsWith(
            answer, link::buildFrame(address, link::kWriteMultiple, check.data.subspan(2))));
    }
}

void checkRequest(std::span<const std::uint8_t> frame) {
    const auto length = link::requestFrameLength(frame);
    if (!length || *length > frame.size()) return;
    const auto request = link::parseRequest(frame.first(*length));
    if (!request) return;
    if (request->function == link::kReadHolding)
        ZR_FUZZ_CHECK(startsWith(
            frame, link::buildReadRequest(request->address, request->reg, request->count)));
    if (request->function == link::kWriteMultiple) ZR_FUZZ_CHECK(request->data.size() == frame[6]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> answer(data + 1, size - 1);
    checkAnswer(data[0], answer);
    checkRequest(answer);
    return 0;
}
