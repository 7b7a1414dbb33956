#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/link/ModbusLink.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/Clock.h"
#include "core/platform/LineSettings.h"

namespace zr::session {

// What to try: every address at every speed and frame format, in the orders given.
struct ScanPlan {
    std::vector<std::uint8_t> addresses;
    std::vector<int> speeds;  // bit/s
    std::vector<platform::FrameFormat> formats;
    // A probe waits what its bytes take on the wire plus this margin ...
    std::chrono::milliseconds margin = link::kTurnaroundMargin;
    // ... or, thorough, the device search's 2 tries of 100 ms each, for devices slower
    // than any margin.
    bool thorough = false;

    // Addresses 01..FF; the speeds and formats in the device search's order
    // (19200, 115200, 57600, 38400, 9600; 8-N-1, 8-E-1, 8-N-2, 8-O-1).
    static ScanPlan everything();
    // Address, speed and format combinations the plan tries.
    int probeCount() const;
};

// One device that answered, identified at its own settings as the connection does it.
struct FoundDevice {
    std::uint8_t address = 0;
    platform::LineSettings line;
    std::uint8_t typeCode = 0;
    std::uint8_t caps = 0;
    // It refused to show its type register (an exception answer): a device, of a kind
    // this program does not know.
    std::optional<std::uint8_t> refusedWith;
    std::string name;  // the type title with its suffixes, in the language of the scan
    std::optional<std::uint32_t> serial;
    std::optional<std::string> version;
};

// Something the engineer should look at.
struct ScanWarning {
    enum class Kind {
        SpoiltAnswers,  // answers that fail the frame check, again when asked again
        LateAnswer,     // a whole answer that came only after the next request went out
    };
    Kind kind = Kind::SpoiltAnswers;
    std::uint8_t address = 0;
    platform::LineSettings line;
    std::string text() const;  // in the current language
};

struct ScanResult {
    std::vector<FoundDevice> devices;  // in the order found, each device once
    std::vector<ScanWarning> warnings;
    bool stopped = false;   // the user stopped it (or the program is ending)
    bool portLost = false;  // the port went away mid-scan
    int probed = 0;         // combinations tried
    // The sum over every request of its wire time plus the answer time it was given: what
    // the probes cannot take less than.
    std::chrono::microseconds floor{0};
    // Of that, the answer times alone: a request's own bytes go out while its answer
    // time runs, so the scan can come in under the floor.
    std::chrono::microseconds answerTimes{0};
};

// Told as the scan goes, on the thread that runs it.
class ScanObserver {
  public:
    virtual ~ScanObserver() = default;
    virtual void lineChanged(const platform::LineSettings& /*line*/) {}
    // The port would not take these settings: their addresses were not tried.
    virtual void passedOver(const platform::LineSettings& /*line*/) {}
    // `done` combinations of `total` tried before this address.
    virtual void probing(std::uint8_t /*address*/, int /*done*/, int /*total*/) {}
    virtual void found(const FoundDevice& /*device*/) {}
    virtual void warned(const ScanWarning& /*warning*/) {}
};

// The line scan: tries every address at every speed and format of a plan and, unlike the
// device search, goes on after a find, collecting every device on the line. A device found
// is identified at once at its settings (type, serial, version). It changes the port's
// line settings as it goes and leaves them at the last ones tried: the caller puts back
// what it needs. Runs on the thread that owns the port; stop() may come from any thread.
class LineScan {
  public:
    // Gives the port a speed and format: taken, not taken (the port keeps what it had and
    // these settings are passed over), or the port is gone (the scan ends).
    enum class LineChange { Taken, NotTaken, PortGone };
    using ApplyLine = std::function<LineChange(const platform::LineSettings&)>;
    LineScan(link::ModbusLink& link, platform::Clock& clock, ApplyLine applyLine);

    ScanResult run(const ScanPlan& plan, ScanObserver& observer);
    // The scan ends at its next exchange.
    void stop() { stop_ = true; }
    // One more reason to stop, asked between exchanges.
    void setStopCheck(std::function<bool()> stopped) { stopCheck_ = std::move(stopped); }

  private:
    bool stopped() const { return stop_ || (stopCheck_ && stopCheck_()); }

    link::ModbusLink& link_;
    platform::Clock& clock_;
    ApplyLine applyLine_;
    std::atomic<bool> stop_{false};
    std::function<bool()> stopCheck_;
};

// "8-N-1": a frame format as the port row names it.
std::string frameFormatText(platform::FrameFormat format);

}  // namespace zr::session
