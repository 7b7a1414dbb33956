#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/link/ModbusLink.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/Clock.h"
#include "core/platform/LineSettings.h"

namespace zr::session {

// How long a probe waits for its answer.
struct ProbeTiming {
    // Fast: one try whose answer time is the wire time of request and answer plus the
    // margin. Otherwise the device search's own timing: `tries` tries of `answerTime`,
    // each failed one followed by `pause`.
    bool fast = true;
    std::chrono::milliseconds margin = link::kTurnaroundMargin;
    // The full answer time a device was always given. It also times the re-asking of a
    // spoilt answer and the wait before the line settings change.
    std::chrono::milliseconds answerTime{100};
    int tries = 2;
    std::chrono::milliseconds pause{50};
};

// What came back to one probe of the type register.
enum class ProbeOutcome {
    Silent,    // nothing that names this address
    Answered,  // a valid answer: a device is there
    Refused,   // a valid exception answer: a device is there, but not one that has register 0012
    Spoilt,    // bytes that name this address but fail the frame check, again when asked again
};

struct ProbeResult {
    std::uint8_t address = 0;
    ProbeOutcome outcome = ProbeOutcome::Silent;
    std::uint16_t typeCaps = 0;      // Answered: low byte the type, high byte the capabilities
    std::uint8_t exceptionCode = 0;  // Refused
    bool late = false;               // came after its time-out, before the next request went out
    bool found() const {
        return outcome == ProbeOutcome::Answered || outcome == ProbeOutcome::Refused;
    }
};

// Asks one address after the other, at one line setting at a time, for its type register:
// the probe of the device search and of the line scan. The first byte of an answer names
// its device: an answer to the previous address that arrives after its time-out but
// before the next request goes out is still that address's answer, and bytes that name
// another address are never taken for this one's. A spoilt answer is asked again, with
// the full answer time, up to twice, so line noise alone does not count.
class LineProbe {
  public:
    LineProbe(link::ModbusLink& link, platform::Clock& clock, ProbeTiming timing);

    // The port has just been given these settings.
    void startLine(const platform::LineSettings& line);
    // An answer of the address probed last that has come in since its time-out; call
    // before the next probe.
    std::optional<ProbeResult> takeLateAnswer();
    ProbeResult probe(std::uint8_t address);
    // Before the settings change: listens out the full answer time since the last
    // request, so a slow device's answer is not lost, and returns it if one came.
    std::optional<ProbeResult> finishLine();

    // Whole valid answers, in the time of a later probe, from addresses asked earlier at
    // these settings: devices slower than the margin. Taken once.
    std::vector<std::uint8_t> takeStrayAnswers();
    // A request could not be sent: the port is gone (an adapter pulled out).
    bool portGone() const { return portGone_; }
    // Ends re-asking and tries early when it returns true (the user stopped).
    void setStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

    // The floor of the probes so far: for each request, what it takes on the wire plus
    // the answer time it was given.
    std::chrono::microseconds floor() const { return floor_; }
    // Of that, the answer times alone.
    std::chrono::microseconds answerTimes() const { return answerTimes_; }
    int requests() const { return requests_; }

  private:
    // One request and its answer, as it came: nothing, or the bytes of one frame.
    link::Bytes ask(std::uint8_t address, std::chrono::milliseconds timeout);
    // The rest of a frame whose first bytes are in.
    void complete(link::Bytes& bytes);
    ProbeResult judge(std::uint8_t address, const link::Bytes& bytes);
    // A spoilt answer asked again: found, spoilt again, or only noise the first time.
    ProbeResult askAgain(ProbeResult spoilt);
    bool stopped() const { return stopped_ && stopped_(); }

    link::ModbusLink& link_;
    platform::Clock& clock_;
    ProbeTiming timing_;
    platform::LineSettings line_;
    std::optional<std::uint8_t>
        silentLast_;  // the address asked last, while its answer may still come
    std::vector<std::uint8_t> askedHere_;  // addresses asked at these settings
    std::vector<std::uint8_t> strays_;
    std::chrono::steady_clock::time_point lastRequest_{};
    std::chrono::microseconds floor_{0};
    std::chrono::microseconds answerTimes_{0};
    int requests_ = 0;
    bool portGone_ = false;
    std::function<bool()> stopped_;
};

}  // namespace zr::session
