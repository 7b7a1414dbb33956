#include "core/link/ModbusLink.h"

#include <algorithm>

#include "core/link/ReplyTimeouts.h"

namespace zr::link {

LinkError ModbusLink::transact(std::span<const std::uint8_t> request, std::size_t expected,
                               milliseconds timeout, Bytes& answer) {
    answer.clear();
    if (!transport_.isOpen()) return LinkError::NoPort;
    transport_.purge();
    if (!request.empty() && !transport_.write(request)) return LinkError::WriteFailed;
    // After the purge, which may have taken a late answer's round trip in.
    timeout = answerTimeout(transport_, timeout);
    // A fresh buffer for every answer: a reply cut short can never be completed by
    // bytes that an earlier exchange left behind.
    answer.resize(expected);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // An exception answer is five bytes, shorter than any answer asked for: take those
    // first, so a refusal is reported when it arrives rather than at the time-out.
    std::size_t got = transport_.read(
        std::span(answer).first(std::min(expected, kExceptionAnswerLength)), timeout);
    if (got == kExceptionAnswerLength && !isExceptionAnswer(std::span(answer).first(got))) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) got += transport_.read(std::span(answer).subspan(got), left);
    }
    answer.resize(got);
    return answer.empty() ? LinkError::NoAnswer : LinkError::Ok;
}

Exchange ModbusLink::exchange(const Bytes& request, std::size_t expected, milliseconds timeout,
                              std::optional<std::uint16_t> readCount) {
    Exchange ex;
    Bytes answer;
    ex.error = transact(request, expected, timeout, answer);
    ex.received = answer.size();
    if (ex.error != LinkError::Ok) return ex;
    const AnswerCheck check = validateAnswer(answer, address_, readCount);
    ex.error = check.error;
    ex.exceptionCode = check.exceptionCode;
    if (check.ok()) ex.data.assign(check.data.begin(), check.data.end());
    return ex;
}

Exchange ModbusLink::readRegisters(std::uint16_t reg, std::uint16_t count, milliseconds timeout) {
    return exchange(buildReadRequest(address_, reg, count), readAnswerLength(count), timeout,
                    count);
}

Exchange ModbusLink::readExact(std::uint16_t reg, std::uint16_t count, milliseconds timeout) {
    Exchange ex = readRegisters(reg, count, timeout);
    if (ex.ok() && ex.received != readAnswerLength(count)) {
        ex.error = LinkError::WrongLength;
        ex.data.clear();
    }
    return ex;
}

Exchange ModbusLink::writeRegisters(std::uint16_t reg, std::span<const std::uint8_t> data,
                                    milliseconds timeout) {
    return exchange(buildWriteRequest(address_, reg, data), kWriteAnswerLength, timeout,
                    std::nullopt);
}

Exchange ModbusLink::readOne(std::uint16_t reg, milliseconds timeout, std::uint16_t& value) {
    Exchange ex = readExact(reg, 1, timeout);
    if (ex.ok() && ex.data.size() == 2)
        value = static_cast<std::uint16_t>((ex.data[0] << 8) | ex.data[1]);
    return ex;
}

Exchange ModbusLink::writeOne(std::uint16_t reg, std::uint16_t value, milliseconds timeout) {
    const std::uint8_t data[] = {static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value)};
    return writeRegisters(reg, data, timeout);
}

}  // namespace zr::link
