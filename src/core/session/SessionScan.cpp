// The line scan as the window and zrctl run it on the device thread: the link held, the
// finds and warnings logged as they come, the port row's settings put back at the end.
#include <cstdio>

#include "core/app/Language.h"
#include "core/session/DeviceSession.h"

namespace zr::session {

using app::tr2;

namespace {

// Hands everything on to the front end's observer, and logs the finds and warnings.
class LoggingObserver final : public ScanObserver {
  public:
    LoggingObserver(ScanObserver& inner, app::Log& log) : inner_(inner), log_(log) {}

    void lineChanged(const platform::LineSettings& line) override { inner_.lineChanged(line); }
    void passedOver(const platform::LineSettings& line) override {
        char text[160];
        std::snprintf(text, sizeof text,
                      tr2("Порт не принимает %d бит/с, %s: эти настройки пропущены",
                          "The port does not take %d bit/s, %s: these settings are passed over"),
                      line.baud, frameFormatText(line.format).c_str());
        log_.info(text);
        inner_.passedOver(line);
    }
    void probing(std::uint8_t address, int done, int total) override {
        inner_.probing(address, done, total);
    }
    void found(const FoundDevice& d) override {
        char text[160];
        std::snprintf(
            text, sizeof text,
            tr2("Найден прибор: %02X, %d бит/с, %s - %s", "Device found: %02X, %d bit/s, %s: %s"),
            d.address, d.line.baud, frameFormatText(d.line.format).c_str(), d.name.c_str());
        log_.success(text);
        inner_.found(d);
    }
    void warned(const ScanWarning& w) override {
        log_.error(w.text());
        inner_.warned(w);
    }

  private:
    ScanObserver& inner_;
    app::Log& log_;
};

}  // namespace

ScanResult DeviceSession::scanLine(const ScanPlan& plan, ScanObserver& observer,
                                   std::uint32_t ticket) {
    state_.linkIdle = false;
    const std::uint8_t savedAddress = link_.address();
    const int savedSpeed = speedIndex_;
    const int savedFormat = formatIndex_;
    events_.info(tr2("Сканирование линии. Ждите...", "Scanning the line. Please wait..."));

    // A raw network port's line is fixed at its server: the addresses are scanned at the
    // line it has (as its address gives it, else as the port row has it), said once.
    ScanPlan linePlan = plan;
    const bool lineFixed = addressesOnly(tr2("Сканирование: ", "Scan: "));
    if (lineFixed) {
        const platform::LineSettings line = fixedLine().value_or(port_.settings());
        linePlan.speeds = {line.baud};
        linePlan.formats = {line.format};
    }

    LineScan scan(link_, clock_, [this, lineFixed](const platform::LineSettings& line) {
        if (!port_.stillThere()) return LineScan::LineChange::PortGone;
        if (lineFixed) return LineScan::LineChange::Taken;
        const auto speed = platform::speedIndexOf(line.baud);
        if (!speed || !port_.apply(line)) return LineScan::LineChange::NotTaken;
        speedIndex_ = *speed;
        formatIndex_ = static_cast<int>(line.format);
        return LineScan::LineChange::Taken;
    });
    scan.setStopCheck([this, ticket] { return scanTicket_ != ticket || state_.shuttingDown; });
    LoggingObserver logging(observer, events_);
    ScanResult result = scan.run(linePlan, logging);

    link_.setAddress(savedAddress);
    applyLineSettings(savedSpeed, savedFormat);
    char text[160];
    const int count = static_cast<int>(result.devices.size());
    if (result.portLost) {
        events_.error(
            tr2("Сканирование прервано: порт недоступен", "Scan ended: the port is gone"));
    } else if (result.stopped) {
        std::snprintf(text, sizeof text,
                      tr2("Сканирование остановлено, найдено приборов - %d",
                          "Scan stopped; devices found - %d"),
                      count);
        events_.info(text);
    } else if (count == 0) {
        events_.error(tr2("Сканирование не нашло ни одного прибора", "The scan found no device"));
    } else {
        std::snprintf(text, sizeof text,
                      tr2("Сканирование завершено, найдено приборов - %d",
                          "Scan finished; devices found - %d"),
                      count);
        events_.success(text);
    }
    state_.linkIdle = true;
    return result;
}

}  // namespace zr::session
