// The line scan against a line that answers whatever the fuzzer scripts (see
// support/ScriptedLine.h): probe answers on time, late, cut short, from other addresses,
// spoilt, refused, and the identification reads after a find. The first byte picks the
// language and the timing. Whatever comes back, every device the scan reports was asked
// at the address and settings it is reported at, is reported once, and its texts are
// valid UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/Language.h"
#include "core/session/LineScan.h"
#include "support/FuzzCheck.h"
#include "support/NoSleepClock.h"
#include "support/ScriptedLine.h"

using namespace zr;

namespace {

template <typename T>
bool contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

class CheckingObserver final : public session::ScanObserver {
  public:
    void found(const session::FoundDevice& d) override {
        ZR_FUZZ_CHECK_TEXT(d.name);
        if (d.version) ZR_FUZZ_CHECK_TEXT(*d.version);
        ++found_;
    }
    void warned(const session::ScanWarning& w) override { ZR_FUZZ_CHECK_TEXT(w.text()); }
    int found_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    app::setLanguage(data[0] & 1 ? app::Language::English : app::Language::Russian);
    fuzz::ScriptedLine line(std::span(data + 1, size - 1));
    link::ModbusLink link(line);
    test::NoSleepClock clock;
    session::ScanPlan plan;
    plan.addresses = {0xF0, 0xF1, 0x01};
    plan.speeds = {19200, 9600};
    plan.formats = {platform::FrameFormat::N1, platform::FrameFormat::O1};
    plan.thorough = (data[0] & 2) != 0;
    plan.margin = std::chrono::milliseconds(0);
    session::LineScan scan(link, clock, [](const platform::LineSettings&) {
        return session::LineScan::LineChange::Taken;
    });
    CheckingObserver observer;
    const session::ScanResult r = scan.run(plan, observer);

    ZR_FUZZ_CHECK(observer.found_ == static_cast<int>(r.devices.size()));
    ZR_FUZZ_CHECK(r.probed == plan.probeCount() || r.portLost);
    for (std::size_t i = 0; i < r.devices.size(); ++i) {
        const auto& d = r.devices[i];
        ZR_FUZZ_CHECK(contains(plan.addresses, d.address));
        ZR_FUZZ_CHECK(contains(plan.speeds, d.line.baud) && contains(plan.formats, d.line.format));
        // A device at one address and speed is listed once for its type and serial.
        for (std::size_t j = 0; j < i; ++j) {
            const auto& e = r.devices[j];
            ZR_FUZZ_CHECK(!(e.address == d.address && e.line.baud == d.line.baud &&
                            e.typeCode == d.typeCode && e.serial == d.serial &&
                            e.refusedWith.has_value() == d.refusedWith.has_value()));
        }
    }
    // A find is an answer that named the address asked: some request went to it.
    for (const auto& d : r.devices) {
        const bool asked = std::any_of(
            line.requests().begin(), line.requests().end(),
            [&](const std::vector<std::uint8_t>& q) { return !q.empty() && q[0] == d.address; });
        ZR_FUZZ_CHECK(asked);
    }
    for (const auto& w : r.warnings) ZR_FUZZ_CHECK(contains(plan.addresses, w.address));
    return 0;
}
