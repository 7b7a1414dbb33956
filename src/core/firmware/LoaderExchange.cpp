/*
 * Exchanges single frames with a device's loader. exchange frames a command, sends it through
 * transact and sorts the result into no answer, an invalid one, one for another command, or a
 * match. transact reads either a known number of bytes or, when given 0, lets collectFramed take
 * the size from the answer. probeLoader uses the same path for a broadcast search but has its own
 * check.
 */
#include "core/firmware/LoaderExchange.h"

#include <algorithm>

#include "core/link/LoaderConstants.h"
#include "core/link/ReplyTimeouts.h"

namespace zr::firmware {

using namespace std::chrono_literals;

namespace {
// The link's transmit and receive buffers hold 1024 bytes.
constexpr std::size_t kReceiveBuffer = 1024;
// Bytes 3 and 4 hold the length, so the first five bytes must arrive before the total is known.
constexpr std::size_t kLengthFieldEnd = 5;
}  // namespace

link::Bytes LoaderExchange::transact(std::span<const std::uint8_t> frame, std::size_t expected,
                                     std::chrono::milliseconds timeout) {
    link::Bytes answer;
    if (!transport_.isOpen()) return answer;
    // Leftover bytes of an earlier, late answer would otherwise be read as the start of this one.
    transport_.purge();
    if (!transport_.write(frame)) return answer;
    // The loader's answer time counts from the moment the request has left the line: at
    // 9600 bit/s a full block takes longer on the wire than the wait for its answer. A
    // network port adds its round trip.
    const auto wait = link::answerTimeout(transport_, timeout) +
                      std::chrono::ceil<std::chrono::milliseconds>(transport_.sendTime(frame.size()));
    if (expected == 0) return collectFramed(wait);
    // Sized for the read, then cut to what really arrived, so a timeout gives a short or empty
    // answer.
    answer.resize(expected);
    answer.resize(transport_.read(answer, wait));
    return answer;
}

link::Bytes LoaderExchange::collectFramed(std::chrono::milliseconds timeout) {
    // One deadline covers both reads, so a slow start leaves less time for the rest.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    link::Bytes answer(kLengthFieldEnd);
    answer.resize(transport_.read(answer, timeout));
    if (answer.size() < kLengthFieldEnd) return answer;
    const std::size_t announced = answer[3] | (answer[4] << 8);
    // An announced 12 means 7 more bytes to read. A value below 5 is raised to 5, so nothing more
    // is read, and a value such as 65535 is capped at the buffer size.
    const std::size_t total = std::min(std::max(announced, kLengthFieldEnd), kReceiveBuffer);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (total > answer.size() && left.count() > 0) {
        answer.resize(total);
        answer.resize(kLengthFieldEnd +
                      transport_.read(std::span(answer).subspan(kLengthFieldEnd), left));
    }
    return answer;
}

link::Bytes LoaderExchange::frame(std::uint8_t address, std::uint8_t command,
                                  std::span<const std::uint8_t> payload) const {
    // The wall time goes into the frame, so a frame is built anew for each send rather than kept.
    return link::buildLoaderRequest(address, command, payload,
                                    link::loaderSendTime(clock_.wallNow()));
}

LoaderReply LoaderExchange::exchange(std::uint8_t address, std::uint8_t command,
                                     std::span<const std::uint8_t> payload, std::size_t expected,
                                     std::chrono::milliseconds timeout) {
    LoaderReply reply;
    const link::Bytes answer = transact(frame(address, command, payload), expected, timeout);
    // Silence, a closed port and a failed write all end here with the reply's initial failure
    // value.
    if (answer.empty()) return reply;
    const auto checked = link::checkLoaderAnswer(answer, address);
    if (!checked) {
        reply.failure = LoaderFailure::Invalid;
        return reply;
    }
    // Stored before the command is compared, so a WrongAnswer reply still carries what the device
    // sent.
    reply.answer = *checked;
    reply.failure = checked->command == command ? LoaderFailure::None : LoaderFailure::WrongAnswer;
    return reply;
}

// Bypasses exchange because a broadcast has no single address to hold the answer against. The 50
// ms are extended by the send time as in any transact call.
std::optional<link::SearchAnswer> probeLoader(LoaderExchange& loader) {
    const link::Bytes probe = loader.frame(link::kLoaderBroadcast, link::kLoaderCmdSearch, {});
    return link::checkSearchAnswer(loader.transact(probe, 9, 50ms));
}

}  // namespace zr::firmware
