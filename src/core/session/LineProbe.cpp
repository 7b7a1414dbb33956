/*
 * Sends one-register read requests to addresses on a Modbus line and sorts the bytes that come
 * back into silent, answered, refused or spoilt. A probe goes through ask, which lets complete
 * fetch the tail of a frame, then judge, then askAgain for spoilt bytes. silentLast_ ties one
 * probe to the next: while it is set, takeLateAnswer or finishLine may still credit bytes to that
 * address. Callers run startLine first, takeLateAnswer before each further probe, and finishLine
 * and takeStrayAnswers before the port's settings change.
 */
#include "core/session/LineProbe.h"

#include <algorithm>

#include "core/link/Identification.h"

namespace zr::session {

namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// The type register's answer: address, function, byte count, two data bytes, CRC.
constexpr std::size_t kAnswerLength = link::readAnswerLength(1);
// Characters of a frame follow each other without a pause; a little more than that is
// all the rest of a frame that has begun can take.
constexpr milliseconds kCharacterGap{2};

bool contains(const std::vector<std::uint8_t>& list, std::uint8_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

LineProbe::LineProbe(link::ModbusLink& link, platform::Clock& clock, ProbeTiming timing)
    : link_(link), clock_(clock), timing_(timing) {}

// Answers are matched only within one line setting, so the awaited address and the asked list
// start empty. strays_ is not cleared here: strays left untaken would be reported under the new
// settings.
void LineProbe::startLine(const platform::LineSettings& line) {
    line_ = line;
    silentLast_.reset();
    askedHere_.clear();
}

link::Bytes LineProbe::ask(std::uint8_t address, milliseconds timeout) {
    link_.setAddress(address);
    const link::Bytes request = link::buildReadRequest(address, link::kRegTypeCaps, 1);
    link::Bytes answer;
    // Taken before the request goes out; finishLine counts the full answer time from this moment.
    lastRequest_ = Steady::now();
    const link::LinkError e = link_.transact(request, kAnswerLength, timeout, answer);
    ++requests_;
    floor_ += link::wireTime(request.size(), line_) + timeout;
    answerTimes_ += timeout;
    // Any other error is left to judge, which decides from the bytes alone.
    if (e == link::LinkError::NoPort || e == link::LinkError::WriteFailed) {
        portGone_ = true;
        return {};
    }
    complete(answer);
    return answer;
}

void LineProbe::complete(link::Bytes& bytes) {
    if (bytes.empty()) return;
    // An exception answer is five bytes; anything else is taken as the seven of a
    // one-register answer (noise never makes the wait longer than that).
    const std::size_t whole = bytes.size() >= 2 && (bytes[1] & 0x80) ? 5 : kAnswerLength;
    if (bytes.size() >= whole) return;
    const std::size_t had = bytes.size();
    bytes.resize(whole);
    // With three bytes in, an exception frame needs two more and a normal one four. The wait
    // covers only those missing characters, and the resize below drops the places that were never
    // filled.
    const auto rest =
        std::chrono::ceil<milliseconds>(link::wireTime(whole - had, line_)) + kCharacterGap;
    const std::size_t got = link_.transport().read(std::span(bytes).subspan(had), rest);
    bytes.resize(had + got);
}

ProbeResult LineProbe::judge(std::uint8_t address, const link::Bytes& bytes) {
    ProbeResult r;
    r.address = address;
    if (bytes.empty()) return r;
    if (bytes[0] != address) {
        // Another device's whole answer: one asked earlier that took longer than its time.
        const std::uint8_t from = bytes[0];
        // The address being probed stays Silent in this branch. The sender is noted once, and only
        // if it was asked at these settings and its frame is whole and valid, so noise does not
        // become a stray.
        if (bytes.size() == kAnswerLength && contains(askedHere_, from) &&
            !contains(strays_, from) && link::validateAnswer(bytes, from, 1).ok())
            strays_.push_back(from);
        return r;
    }
    const link::AnswerCheck check = link::validateAnswer(bytes, address, 1);
    if (check.ok() && bytes.size() == kAnswerLength) {
        r.outcome = ProbeOutcome::Answered;
        // The register comes high byte first: data bytes 01 and 05 give 0x0105, type 05 with
        // capabilities 01.
        r.typeCaps = static_cast<std::uint16_t>((check.data[0] << 8) | check.data[1]);
    } else if (check.error == link::LinkError::ExceptionAnswer) {
        r.outcome = ProbeOutcome::Refused;
        r.exceptionCode = check.exceptionCode;
    } else {
        r.outcome = ProbeOutcome::Spoilt;
    }
    return r;
}

ProbeResult LineProbe::askAgain(ProbeResult spoilt) {
    // The first re-ask that finds a device wins and inherits the late mark. One more spoilt reply
    // in the two tries is enough to confirm Spoilt, even if the other try was silent.
    bool spoiltAgain = false;
    for (int k = 0; k < 2 && !stopped() && !portGone_; ++k) {
        clock_.sleepFor(timing_.pause);
        ProbeResult again = judge(spoilt.address, ask(spoilt.address, timing_.answerTime));
        if (again.found()) {
            again.late = spoilt.late;
            return again;
        }
        spoiltAgain = spoiltAgain || again.outcome == ProbeOutcome::Spoilt;
    }
    if (spoiltAgain) return spoilt;
    // Only the first answer was spoilt, and nothing answered since: noise on the line.
    ProbeResult noise;
    noise.address = spoilt.address;
    return noise;
}

std::optional<ProbeResult> LineProbe::takeLateAnswer() {
    if (!silentLast_) return std::nullopt;
    const std::uint8_t address = *silentLast_;
    silentLast_.reset();
    link::Bytes bytes(kAnswerLength);
    // A zero wait takes only what has already arrived, so a silent address costs the scan no extra
    // time here.
    bytes.resize(link_.transport().read(bytes, milliseconds(0)));
    complete(bytes);
    ProbeResult r = judge(address, bytes);
    if (r.outcome == ProbeOutcome::Silent) return std::nullopt;
    r.late = true;
    if (r.outcome == ProbeOutcome::Spoilt) r = askAgain(r);
    if (r.outcome == ProbeOutcome::Silent) return std::nullopt;
    return r;
}

ProbeResult LineProbe::probe(std::uint8_t address) {
    if (!contains(askedHere_, address)) askedHere_.push_back(address);
    ProbeResult r;
    r.address = address;
    if (timing_.fast) {
        r = judge(address, ask(address, link::probeTimeout(line_, timing_.margin)));
    } else {
        // At least one request goes out, even after a stop, which is checked from the second try
        // on. With the default timing a silent address costs about 2 x (100 + 50) = 300 ms.
        for (int t = 0; t < std::max(1, timing_.tries) && !portGone_ && !(t > 0 && stopped());
             ++t) {
            r = judge(address, ask(address, timing_.answerTime));
            if (r.outcome != ProbeOutcome::Silent) break;
            clock_.sleepFor(timing_.pause);
        }
    }
    if (r.outcome == ProbeOutcome::Spoilt && !portGone_) r = askAgain(r);
    // Also reached when askAgain wrote a spoilt answer off as noise: the real answer may still
    // come.
    if (r.outcome == ProbeOutcome::Silent && !portGone_)
        silentLast_ = address;
    else
        silentLast_.reset();
    return r;
}

std::optional<ProbeResult> LineProbe::finishLine() {
    if (portGone_ || stopped()) return std::nullopt;
    // If a fast probe gave up after 20 ms of a 100 ms answer time, about 80 ms are left to listen.
    const auto left =
        std::chrono::ceil<milliseconds>(lastRequest_ + timing_.answerTime - Steady::now());
    if (left.count() <= 0) return takeLateAnswer();
    link::Bytes bytes(kAnswerLength);
    bytes.resize(link_.transport().read(bytes, left));
    // With no address awaited the line is still listened to, so that judge can note strays; the
    // result itself is then dropped.
    const std::uint8_t address = silentLast_.value_or(0);
    const bool awaited = silentLast_.has_value();
    silentLast_.reset();
    complete(bytes);
    ProbeResult r = judge(address, bytes);
    if (!awaited || r.outcome == ProbeOutcome::Silent) return std::nullopt;
    r.late = true;
    if (r.outcome == ProbeOutcome::Spoilt) r = askAgain(r);
    if (r.outcome == ProbeOutcome::Silent) return std::nullopt;
    return r;
}

std::vector<std::uint8_t> LineProbe::takeStrayAnswers() {
    std::vector<std::uint8_t> taken;
    taken.swap(strays_);
    return taken;
}

}  // namespace zr::session
