#pragma once

// How long the event loop of the thread it lives on is kept from running: a 1 ms timer
// whose every tick hands the gap since the previous tick, less the interval, to the
// bench. A gap of 0 means the loop ran on time.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <utility>

namespace zr::bench {

class StallMeter {
  public:
    // `gap`: the stall in milliseconds and the time of the tick in seconds since the
    // meter was made.
    explicit StallMeter(std::function<void(double stallMs, double atS)> gap)
        : gap_(std::move(gap)) {
        clock_.start();
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const double stall = static_cast<double>(now - last_) / 1e6 - 1.0;
            last_ = now;
            gap_(stall, static_cast<double>(now) / 1e9);
        });
    }

    // Measures from now on.
    void start() {
        last_ = clock_.nsecsElapsed();
        tick_.start();
    }
    void stop() { tick_.stop(); }
    double secondsSinceMade() const { return static_cast<double>(clock_.elapsed()) / 1000; }

  private:
    std::function<void(double, double)> gap_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    QTimer tick_;
};

}  // namespace zr::bench
