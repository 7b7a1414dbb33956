/*
 * Walks every speed and format of a plan, probes each address there and builds the list of devices
 * and warnings, telling the observer as it goes. For each line setting, run has the port changed
 * through applyLine_, drives a LineProbe over the addresses, then collects the last late answer
 * and the strays. Each probe result goes through take, which warns about spoilt answers,
 * identifies what was found and drops repeats. The link is left at the last address and settings
 * used, so restoring them is up to the caller.
 */
#include "core/session/LineScan.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "core/session/LineProbe.h"

namespace zr::session {

using app::tr2;

namespace {

// The identification reads are made up to this many times each: one answer lost to a
// noisy line should not leave a found device without its serial number.
constexpr int kIdentifyTries = 2;

// The same device answering again: at the same address and speed, a frame format that
// its UART takes as well as its own (a pty cannot tell 8-E-1 from 8-N-1; many devices
// take two stop bits for one). Two devices there would differ in type or serial number.
bool sameDevice(const FoundDevice& a, const FoundDevice& b) {
    // The format is left out on purpose: a device at 02 and 19200 seen at 8-N-1 and again at 8-E-1
    // is listed once. A serial number that could not be read matches any other, and for refusals
    // only their presence is compared, not the code.
    return a.address == b.address && a.line.baud == b.line.baud && a.typeCode == b.typeCode &&
           a.refusedWith.has_value() == b.refusedWith.has_value() &&
           (!a.serial || !b.serial || *a.serial == *b.serial);
}

}  // namespace

// Turns a three-character name such as 8N1 into 8-N-1; a name of any other length is returned
// unchanged.
std::string frameFormatText(platform::FrameFormat format) {
    const std::string name = platform::frameFormatName(format);
    return name.size() == 3 ? std::string{name[0], '-', name[1], '-', name[2]} : name;
}

ScanPlan ScanPlan::everything() {
    ScanPlan plan;
    // The counter is an int because a std::uint8_t would wrap from FF to 00 and the loop would not
    // end. Address 00 is left out: in Modbus it is the broadcast address, which no device answers.
    for (int a = 0x01; a <= 0xFF; ++a) plan.addresses.push_back(static_cast<std::uint8_t>(a));
    plan.speeds = {19200, 115200, 57600, 38400, 9600};
    plan.formats = {platform::FrameFormat::N1, platform::FrameFormat::E1, platform::FrameFormat::N2,
                    platform::FrameFormat::O1};
    return plan;
}

// The full plan gives 255 x 5 x 4 = 5100. Re-asked and identification requests are not counted, so
// this measures progress, not traffic.
int ScanPlan::probeCount() const {
    return static_cast<int>(addresses.size() * speeds.size() * formats.size());
}

std::string ScanWarning::text() const {
    const char* form =
        kind == Kind::SpoiltAnswers
            ? tr2("ответы искажены: %02X, %d бит/с, %s: возможно, у двух приборов один адрес",
                  "answers spoilt at %02X, %d bit/s, %s: two devices may share this address")
            : tr2("запоздалый ответ: %02X, %d бит/с, %s: прибор отвечает медленнее запаса, "
                  "нужно тщательное сканирование",
                  "late answer at %02X, %d bit/s, %s: a device there answers slower than the "
                  "margin; scan thoroughly");
    // Both languages' forms must take the address, speed and format in this same order. A text
    // longer than the buffer is cut, not overrun.
    char text[256];
    std::snprintf(text, sizeof text, form, address, line.baud,
                  frameFormatText(line.format).c_str());
    return text;
}

LineScan::LineScan(link::ModbusLink& link, platform::Clock& clock, ApplyLine applyLine)
    : link_(link), clock_(clock), applyLine_(std::move(applyLine)) {}

ScanResult LineScan::run(const ScanPlan& plan, ScanObserver& observer) {
    ScanResult result;
    ProbeTiming timing;
    timing.fast = !plan.thorough;
    timing.margin = plan.margin;
    LineProbe probe(link_, clock_, timing);
    probe.setStopCheck([this] { return stopped(); });
    const int total = plan.probeCount();

    auto warn = [&](ScanWarning::Kind kind, std::uint8_t address,
                    const platform::LineSettings& line) {
        // One warning per kind, address and line setting, so the observer is not told the same
        // thing twice.
        const bool told =
            std::any_of(result.warnings.begin(), result.warnings.end(), [&](const ScanWarning& w) {
                return w.kind == kind && w.address == address && w.line == line;
            });
        if (told) return;
        result.warnings.push_back({kind, address, line});
        observer.warned(result.warnings.back());
    };
    auto identify = [&](const ProbeResult& r, const platform::LineSettings& line) {
        FoundDevice d;
        d.address = r.address;
        d.line = line;
        if (r.outcome == ProbeOutcome::Answered) {
            d.typeCode = static_cast<std::uint8_t>(r.typeCaps & 0xFF);
            d.caps = static_cast<std::uint8_t>(r.typeCaps >> 8);
            d.name = link::typeTitle(d.typeCode, d.caps);
        } else {
            d.refusedWith = r.exceptionCode;
            d.name = "?????";
        }
        // The reads below take no address of their own; they go to the one set on the link.
        link_.setAddress(r.address);
        // A speed without an index falls back to the time-out of index 0.
        const auto timeout = link::readTimeout(platform::speedIndexOf(line.baud).value_or(0));
        // A stop ends the reads early, and the device is still returned with whatever was read by
        // then.
        for (int t = 0; t < kIdentifyTries && !d.serial && !stopped(); ++t)
            d.serial = link::readSerialNumber(link_, clock_, timeout);
        for (int t = 0; t < kIdentifyTries && !d.version && !stopped(); ++t)
            d.version = link::readVersionText(link_, clock_, timeout);
        return d;
    };
    auto take = [&](const ProbeResult& r, const platform::LineSettings& line) {
        if (r.outcome == ProbeOutcome::Spoilt)
            warn(ScanWarning::Kind::SpoiltAnswers, r.address, line);
        if (!r.found()) return;
        // Identification comes before the comparison because sameDevice needs the serial number. A
        // repeat therefore costs its reads again, but is neither listed nor reported.
        const FoundDevice d = identify(r, line);
        if (std::any_of(result.devices.begin(), result.devices.end(),
                        [&](const FoundDevice& known) { return sameDevice(known, d); }))
            return;
        result.devices.push_back(d);
        observer.found(result.devices.back());
    };
    // Compares address and speed but not format, so a device already listed at 8-N-1 raises no
    // late-answer warning when it strays in at 8-E-1.
    auto foundAt = [&](std::uint8_t address, const platform::LineSettings& line) {
        return std::any_of(result.devices.begin(), result.devices.end(), [&](const FoundDevice& d) {
            return d.address == address && d.line.baud == line.baud;
        });
    };

    bool portGone = false;
    for (const int baud : plan.speeds) {
        for (const platform::FrameFormat format : plan.formats) {
            // This leaves only the format loop. The conditions stay true, so each remaining speed
            // breaks here at once, before the port is touched.
            if (stopped() || probe.portGone() || portGone) break;
            const platform::LineSettings line{baud, format};
            const LineChange change = applyLine_(line);
            portGone = change == LineChange::PortGone;
            if (change != LineChange::Taken) {
                if (portGone) break;
                // Probes would go out at the settings the port kept, and a device found
                // would be listed at settings it does not have.
                result.probed += static_cast<int>(plan.addresses.size());
                observer.passedOver(line);
                continue;
            }
            observer.lineChanged(line);
            probe.startLine(line);
            for (const std::uint8_t address : plan.addresses) {
                if (stopped() || probe.portGone()) break;
                // The count passed is of probes already done, so the first call reports 0.
                observer.probing(address, result.probed, total);
                // Must come before the next probe, while the bytes can still be credited to the
                // previous address. Identifying a late device moves the link to its address; probe
                // then sets its own.
                if (const auto late = probe.takeLateAnswer()) take(*late, line);
                take(probe.probe(address), line);
                ++result.probed;
            }
            // Runs before the strays are taken, since listening out the line can add to them, and
            // before the next settings reach the port.
            if (const auto late = probe.finishLine()) take(*late, line);
            // A stray proves that a device is there but is not identified, so it yields a warning
            // rather than a list entry.
            for (const std::uint8_t address : probe.takeStrayAnswers())
                if (!foundAt(address, line)) warn(ScanWarning::Kind::LateAnswer, address, line);
        }
    }
    result.stopped = stopped();
    // The port can be lost in two places: while a request is sent, or while the settings are
    // changed.
    result.portLost = probe.portGone() || portGone;
    result.floor = probe.floor();
    result.answerTimes = probe.answerTimes();
    return result;
}

}  // namespace zr::session
