/*
 * Plays the device's side of a line from a script of records: a control byte, a length byte, then
 * that many answer bytes. Each purge takes the next record, write shapes its answer to fit the
 * request, and read hands it out. A purge belongs before each write, since write changes the
 * answer in place and a second one would append another checksum.
 */
#include "support/ScriptedLine.h"

#include <algorithm>

#include "core/link/Crc16.h"
#include "core/link/Crc8.h"
#include "core/link/ModbusFrame.h"

namespace zr::fuzz {

namespace {
constexpr std::uint8_t kAddressOfRequest = 0x01;
constexpr std::uint8_t kFunctionOfRequest = 0x02;
constexpr std::uint8_t kAppendCrc16 = 0x04;
constexpr std::uint8_t kAppendCrc8 = 0x08;
constexpr std::uint8_t kWriteFails = 0x10;
}  // namespace

void ScriptedLine::purge() {
    answer_.clear();
    readPos_ = 0;
    control_ = 0;
    answerReady_ = false;
    if (script_.size() < 2) {
        script_ = {};
        return;
    }
    control_ = script_[0];
    // A length past the end takes what is left: 04 0A 11 22 gives the answer 11 22.
    const std::size_t length = std::min<std::size_t>(script_[1], script_.size() - 2);
    answer_.assign(script_.begin() + 2, script_.begin() + 2 + static_cast<std::ptrdiff_t>(length));
    script_ = script_.subspan(2 + length);
}

bool ScriptedLine::write(std::span<const std::uint8_t> bytes) {
    requests_.emplace_back(bytes.begin(), bytes.end());
    // The request is already recorded, but no answer becomes ready.
    if (control_ & kWriteFails) return false;
    // The answer is shaped now that its request is known.
    if (!answer_.empty() && !bytes.empty() && (control_ & kAddressOfRequest)) answer_[0] = bytes[0];
    if (answer_.size() > 1 && bytes.size() > 1 && (control_ & kFunctionOfRequest))
        answer_[1] = bytes[1];
    if (control_ & kAppendCrc16) {
        // A read answer's frame ends where its byte count says: what follows is padding.
        std::size_t end = answer_.size();
        // With function kReadHolding and byte count 2, end is 5, so the CRC goes before a sixth
        // byte.
        if (answer_.size() > 2 && answer_[1] == link::kReadHolding && 3u + answer_[2] < end)
            end = 3u + answer_[2];
        const std::uint16_t crc = link::crc16(std::span(answer_).first(end));
        const std::uint8_t crcBytes[] = {static_cast<std::uint8_t>(crc >> 8),
                                         static_cast<std::uint8_t>(crc)};
        answer_.insert(answer_.begin() + static_cast<std::ptrdiff_t>(end), std::begin(crcBytes),
                       std::end(crcBytes));
    } else if (control_ & kAppendCrc8) {
        answer_.push_back(link::crc8(answer_));
    }
    answerReady_ = true;
    return true;
}

std::size_t ScriptedLine::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) {
    // Nothing is sent before a request.
    if (!answerReady_) return 0;
    // A short buffer gets the rest on later calls, then 0.
    const std::size_t n = std::min(buffer.size(), answer_.size() - readPos_);
    std::copy_n(answer_.begin() + static_cast<std::ptrdiff_t>(readPos_), n, buffer.begin());
    readPos_ += n;
    return n;
}

}  // namespace zr::fuzz
