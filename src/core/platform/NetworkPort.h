#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>

#include "core/platform/NetworkAddress.h"
#include "core/platform/RoundTrip.h"
#include "core/platform/SerialPort.h"
#include "core/platform/TcpClient.h"
#include "core/platform/TelnetCodec.h"
#include "core/platform/Transport.h"

namespace zr::platform {

// The connection under a network port went away, or came back; or came up for the first
// time after the server could not be reached when the port was opened.
enum class ConnectionChange { Lost, Restored, Established };
using ConnectionListener = std::function<void(ConnectionChange)>;

// A serial line behind a serial device server, over TCP. An RFC 2217 port speaks Telnet
// with the COM port control option: the line's speed and format are set at the server
// and taken once it confirms them, a purge before a request drops what arrived and, when
// the last exchange did not end cleanly, asks the server to drop what it holds, and the
// bytes 0xFF of the data travel doubled. A raw port passes bytes as
// they are; its line is whatever the server is set to.
//
// Nothing waits unbounded: connecting and every read have time-outs, and cancel() (any
// thread) ends a wait in progress at once. A lost connection is opened again before a
// later exchange, after a pause that grows with each failed attempt.
class NetworkPort final : public Transport {
  public:
    struct Timing {
        std::chrono::milliseconds connect{3000};  // per address the host name resolves to
        std::chrono::milliseconds confirm{2000};  // for the server's answers to a command
        std::chrono::milliseconds firstRetry{250};
        std::chrono::milliseconds maxRetry{4000};
        std::chrono::milliseconds send{2000};
    };

    NetworkPort();
    ~NetworkPort() override;
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    // Connects and, for an RFC 2217 port, agrees on COM port control and sets `settings`.
    // When the server cannot be reached or closes at once, the error says so and the port
    // stays open, trying again before later exchanges; a server that refuses COM port
    // control or the line settings leaves it closed.
    OpenError open(const NetworkAddress& address, const LineSettings& settings);
    void close();
    // RFC 2217: sets the line at the server, true once it confirmed every setting. Raw:
    // nothing can be set; true when the settings are what the server is known to use
    // (or nothing is known), and they are taken as the line the program assumes.
    bool apply(const LineSettings& settings);

    const NetworkAddress& address() const { return address_; }
    LineSettings settings() const;
    // The server's line sends the bytes at its speed, as a local port would.
    std::chrono::microseconds sendTime(std::size_t bytes) const override {
        return settings().wireTime(bytes);
    }
    bool connected() const { return connected_; }
    // Ends every wait now and for good (the program is closing).
    void cancel();
    // Told on the thread that exchanges, when the connection drops and when it is back.
    void setConnectionListener(ConnectionListener listener) { listener_ = std::move(listener); }
    void setTiming(const Timing& timing) { timing_ = timing; }

    bool isOpen() const override { return open_; }
    void purge() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    std::chrono::milliseconds roundTrip() const override { return roundTrip_.value(); }
    LineControl lineControl() const override;

  private:
    using Clock = std::chrono::steady_clock;

    bool rfc2217() const { return address_.kind == NetworkKind::Rfc2217; }
    OpenError connect();
    OpenError negotiate(Clock::time_point deadline);
    bool confirmLine(const LineSettings& settings);
    void learnPurgeAnswers();
    bool ensureConnected();
    void lose();
    void announce(ConnectionChange change);
    // Waits for what the server sends until `deadline` (at most one piece) and takes it
    // in; false when the connection is gone.
    bool pump(Clock::time_point deadline);
    void take(std::span<const std::uint8_t> bytes);
    // The first line data after a request: a round-trip sample.
    void answerArrived();
    void handle(const telnet::Event& event);
    void comPortAnswer(const telnet::Event& event);
    bool send(const telnet::Bytes& bytes);
    void sendCommand(telnet::ComPortCommand command, std::span<const std::uint8_t> value);

    TcpClient client_;
    NetworkAddress address_;
    Timing timing_;
    ConnectionListener listener_;
    std::atomic<bool> cancelled_{false};
    bool open_ = false;
    bool connected_ = false;
    bool everConnected_ = false;  // since open(): a connection now is one restored
    bool announcedUp_ = false;    // the listener was told the connection is up
    // A raw port's return, told once the connection has lasted.
    std::optional<ConnectionChange> pendingAnnouncement_;
    Clock::time_point connectedAt_{};
    LineSettings wanted_;     // what the program asked for: set again after a reconnect
    LineSettings confirmed_;  // what the server confirmed
    RoundTrip roundTrip_;

    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds retryPause_{0};

    std::deque<std::uint8_t> inbox_;  // line data not read yet
    // The last exchange did not end cleanly (or the line changed): the server may hold
    // bytes of it, and the next purge asks it to drop them.
    bool unsettled_ = true;
    // The round trip as the exchanges show it: from a request's last byte to its answer's
    // first, less the time the request takes on the line behind the server.
    std::optional<Clock::time_point> requestSent_;
    Clock::duration requestOnLine_{};

    // RFC 2217 state.
    telnet::Decoder decoder_;
    telnet::Negotiation options_;
    // Settings commands sent and not answered yet, by command number, with the answers.
    std::array<bool, 5> awaiting_{};
    std::optional<std::uint32_t> confirmedBaud_;
    std::array<std::optional<std::uint8_t>, 5> confirmedByte_{};
    Clock::time_point commandsSent_{};
    bool commandSampled_ = false;
    // Purges whose answer has not come: data before the answer is older than the purge.
    std::deque<Clock::time_point> purgesSent_;
    bool purgeAnswered_ = false;  // this server answers purges
    bool suspended_ = false;      // the server asked for a pause in what the program sends
};

}  // namespace zr::platform
