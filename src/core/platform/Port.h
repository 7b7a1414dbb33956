#pragma once

#include <chrono>
#include <string>

#include "core/platform/NetworkPort.h"
#include "core/platform/SerialPort.h"
#include "core/platform/Transport.h"

namespace zr::platform {

// The port of a run, chosen by its name: a network port for "rfc2217://..." and
// "tcp://...", else a local serial port. Everything above it sees one Transport.
class Port final : public Transport {
  public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Closes any open port, then opens `name` with the line settings. A network port
    // whose server cannot be reached yet stays open and keeps trying (see NetworkPort);
    // the error still says why the first attempt failed.
    OpenError open(const std::string& name, const LineSettings& settings);
    void close();
    bool apply(const LineSettings& settings);

    const std::string& name() const { return name_; }
    LineSettings settings() const;
    bool isNetwork() const { return network_; }
    // Bytes can go out now: a local port is open, a network port is connected.
    bool connected() const;
    // The device behind the port can still be reached: a local port's device file is
    // there (an unplugged adapter's is not), a network port is connected.
    bool stillThere() const;
    // Ends every wait of a network port at once and for good (the program is closing);
    // callable from any thread.
    void cancel() { net_.cancel(); }
    void setConnectionListener(ConnectionListener listener) {
        net_.setConnectionListener(std::move(listener));
    }
    void setNetworkTiming(const NetworkPort::Timing& timing) { net_.setTiming(timing); }

    bool isOpen() const override;
    void purge() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    std::chrono::milliseconds roundTrip() const override;
    std::chrono::microseconds sendTime(std::size_t bytes) const override {
        return active().sendTime(bytes);
    }
    LineControl lineControl() const override;

  private:
    Transport& active() { return network_ ? static_cast<Transport&>(net_) : serial_; }
    const Transport& active() const {
        return network_ ? static_cast<const Transport&>(net_) : serial_;
    }

    SerialPort serial_;
    NetworkPort net_;
    bool network_ = false;
    std::string name_;
};

}  // namespace zr::platform
