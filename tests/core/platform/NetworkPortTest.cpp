// The network port against a small COM port server on the loopback address, for what a
// real ser2net does not do on request: refuse COM port control or a speed, hold answers
// back, drop the connection, or never answer at all.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "core/link/ModbusLink.h"
#include "core/platform/HexText.h"
#include "core/platform/NetworkPort.h"
#include "core/platform/RoundTrip.h"

namespace zr::platform {
namespace {

using namespace std::chrono_literals;
using telnet::Bytes;
using Clock = std::chrono::steady_clock;

Bytes hex(const char* text) {
    return *parseHex(text);
}

// Answers COM port commands with the value asked for (or one it prefers), purges with
// their answer, and line data with what `line` makes of it, each after `delay`.
struct ServerBehaviour {
    bool offerComPort = true;
    bool raw = false;   // no Telnet at all
    bool greet = true;  // say nothing at all when false
    bool busy = false;  // say the line is in use and close, as ser2net does
    std::optional<std::uint32_t> confirmBaud;
    std::function<Bytes(const Bytes&)> line = [](const Bytes& b) { return b; };
    // Sent before the answer to a purge: bytes the line had sent before it.
    Bytes beforePurgeAnswer;
    std::chrono::milliseconds delay{0};
};

class FakeServer {
  public:
    explicit FakeServer(ServerBehaviour b) : b_(std::move(b)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string address(const char* scheme = "rfc2217") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }
    NetworkAddress parsed(const char* scheme = "rfc2217") const {
        return std::get<NetworkAddress>(parseNetworkAddress(address(scheme)));
    }
    // Closes the connection in progress, as a server that went away.
    void drop() { dropNow_ = true; }
    int connections() const { return connections_; }
    int speedCommands() const { return speedCommands_; }
    Bytes wire() const {
        std::lock_guard l(mutex_);
        return wire_;
    }
    Bytes lineData() const {
        std::lock_guard l(mutex_);
        return lineData_;
    }

  private:
    // Answers leave `delay` after what they answer came in, as on a slow link.
    void send(int fd, const Bytes& bytes) {
        std::this_thread::sleep_until(due_);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            dropNow_ = false;
            talk(fd);
            ::close(fd);
        }
    }
    void talk(int fd) {
        due_ = Clock::now();
        if (b_.busy) {
            const std::string text = "Port's device already in use\r\n";
            send(fd, Bytes(text.begin(), text.end()));
            return;
        }
        if (!b_.raw && b_.greet)
            send(fd, b_.offerComPort ? hex("fffb00fffd00fffd2c") : hex("fffe2c"));
        telnet::Decoder decoder;
        decoder.setServerBinary(true);
        while (!stop_ && !dropNow_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            std::uint8_t chunk[2048];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            due_ = Clock::now() + b_.delay;
            {
                std::lock_guard l(mutex_);
                wire_.insert(wire_.end(), chunk, chunk + n);
            }
            if (b_.raw) {
                send(fd, b_.line(Bytes(chunk, chunk + n)));
                continue;
            }
            std::vector<telnet::Event> events;
            decoder.feed({chunk, static_cast<std::size_t>(n)}, events);
            for (const auto& e : events) answer(fd, e);
        }
    }
    void answer(int fd, const telnet::Event& e) {
        using telnet::ComPortCommand;
        if (e.kind == telnet::Event::Kind::Data) {
            {
                std::lock_guard l(mutex_);
                lineData_.insert(lineData_.end(), e.value.begin(), e.value.end());
            }
            Bytes out;
            telnet::appendData(out, b_.line(e.value), true);
            if (!out.empty()) send(fd, out);
            return;
        }
        if (e.kind != telnet::Event::Kind::ComPort) return;
        Bytes value = e.value;
        const auto command = static_cast<ComPortCommand>(e.command);
        if (command == ComPortCommand::SetBaudRate) {
            ++speedCommands_;
            if (b_.confirmBaud)
                value = {static_cast<std::uint8_t>(*b_.confirmBaud >> 24),
                         static_cast<std::uint8_t>(*b_.confirmBaud >> 16),
                         static_cast<std::uint8_t>(*b_.confirmBaud >> 8),
                         static_cast<std::uint8_t>(*b_.confirmBaud)};
        }
        if (command == ComPortCommand::PurgeData && !b_.beforePurgeAnswer.empty())
            send(fd, b_.beforePurgeAnswer);
        Bytes out = telnet::comPortCommand(ComPortCommand::Signature, value);
        out[3] = static_cast<std::uint8_t>(e.command + telnet::kServerAnswer);
        send(fd, out);
    }

    ServerBehaviour b_;
    Clock::time_point due_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropNow_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> speedCommands_{0};
    mutable std::mutex mutex_;
    Bytes wire_;
    Bytes lineData_;
};

Bytes readSome(NetworkPort& port, std::size_t n, std::chrono::milliseconds timeout = 500ms) {
    Bytes b(n);
    b.resize(port.read(b, timeout));
    return b;
}

bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

TEST(NetworkPort, SetsTheLineAtTheServerAndEscapesFFBothWays) {
    ServerBehaviour b;
    b.line = [](const Bytes& in) { return in == hex("f0ff01") ? hex("ff02") : Bytes{}; };
    FakeServer server(b);
    NetworkPort port;
    ASSERT_EQ(port.open(server.parsed(), {9600, FrameFormat::O1}), OpenError::None);
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(port.settings(), (LineSettings{9600, FrameFormat::O1}));
    EXPECT_TRUE(port.lineControl().settable);
    EXPECT_TRUE(contains(server.wire(), telnet::lineSettingsCommands({9600, FrameFormat::O1})));

    ASSERT_TRUE(port.apply({115200, FrameFormat::N2}));
    EXPECT_EQ(port.settings(), (LineSettings{115200, FrameFormat::N2}));

    port.purge();
    ASSERT_TRUE(port.write(hex("f0ff01")));
    EXPECT_EQ(toHex(readSome(port, 2)), "ff02");
    EXPECT_TRUE(contains(server.wire(), hex("f0ffff01")));
    EXPECT_EQ(toHex(server.lineData()), "f0ff01");
}

// What the line sent before a purge reaches the program after it: it is dropped, and the
// answer to the request that follows is taken whole.
TEST(NetworkPort, DataOlderThanAPurgeIsDropped) {
    ServerBehaviour b;
    b.beforePurgeAnswer = hex("aabbcc");
    b.line = [](const Bytes& in) { return in == hex("01") ? hex("0203") : Bytes{}; };
    FakeServer server(b);
    NetworkPort port;
    ASSERT_EQ(port.open(server.parsed(), {19200, FrameFormat::N1}), OpenError::None);
    for (int i = 0; i < 3; ++i) {
        port.purge();
        ASSERT_TRUE(port.write(hex("01")));
        EXPECT_EQ(toHex(readSome(port, 2)), "0203") << i;
    }
}

TEST(NetworkPort, AServerWithoutComPortControlOrWithAnotherSpeedIsRefused) {
    ServerBehaviour refuses;
    refuses.offerComPort = false;
    FakeServer plain(refuses);
    NetworkPort port;
    EXPECT_EQ(port.open(plain.parsed(), {19200, FrameFormat::N1}), OpenError::NoComPortControl);
    EXPECT_FALSE(port.isOpen());

    ServerBehaviour otherSpeed;
    otherSpeed.confirmBaud = 38400;
    FakeServer stubborn(otherSpeed);
    EXPECT_EQ(port.open(stubborn.parsed(), {9600, FrameFormat::N1}), OpenError::LineRefused);
    EXPECT_FALSE(port.isOpen());
}

// A lost connection is said once, opened again only after a pause, and the line settings
// go to the server again when it is back.
TEST(NetworkPort, ALostConnectionIsSaidOnceAndComesBackAfterAPause) {
    FakeServer server({});
    NetworkPort port;
    port.setTiming({.connect = 1000ms, .confirm = 1000ms, .firstRetry = 150ms, .maxRetry = 600ms});
    std::vector<ConnectionChange> changes;
    port.setConnectionListener([&](ConnectionChange c) { changes.push_back(c); });
    ASSERT_EQ(port.open(server.parsed(), {9600, FrameFormat::N1}), OpenError::None);
    EXPECT_EQ(server.speedCommands(), 1);

    server.drop();
    const auto lostBy = Clock::now() + 2s;
    while (port.connected() && Clock::now() < lostBy) {
        port.purge();
        port.write(hex("01"));
        readSome(port, 1, 20ms);
    }
    ASSERT_FALSE(port.connected());
    EXPECT_EQ(changes, std::vector<ConnectionChange>{ConnectionChange::Lost});
    // Within the pause nothing is tried.
    EXPECT_FALSE(port.write(hex("01")));
    EXPECT_EQ(server.connections(), 1);
    const auto backBy = Clock::now() + 3s;
    while (!port.write(hex("01")) && Clock::now() < backBy) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(changes,
              (std::vector<ConnectionChange>{ConnectionChange::Lost, ConnectionChange::Restored}));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.speedCommands(), 2);
}

// A raw server that takes every connection only to close it: said once, tried again
// after longer and longer pauses, never said to be back.
TEST(NetworkPort, ARawServerThatClosesAtOnceIsNotSaidToBeBack) {
    ServerBehaviour busy;
    busy.raw = true;
    busy.busy = true;
    FakeServer server(busy);
    NetworkPort port;
    port.setTiming({.connect = 500ms, .confirm = 500ms, .firstRetry = 50ms, .maxRetry = 400ms});
    std::vector<ConnectionChange> changes;
    port.setConnectionListener([&](ConnectionChange c) { changes.push_back(c); });
    ASSERT_EQ(port.open(server.parsed("tcp"), {19200, FrameFormat::N1}), OpenError::None);
    const auto end = Clock::now() + 1500ms;
    while (Clock::now() < end) {
        port.purge();
        if (port.write(hex("01"))) readSome(port, 1, 20ms);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(changes, std::vector<ConnectionChange>{ConnectionChange::Lost});
    // 50, 100, 200, 400, 400 ... ms apart, not every 50 ms.
    EXPECT_LE(server.connections(), 8);
    EXPECT_GE(server.connections(), 3);
}

TEST(NetworkPort, AServerThatIsNotUpYetIsTriedAgainByThePort) {
    NetworkPort port;
    port.setTiming({.connect = 500ms, .confirm = 500ms, .firstRetry = 50ms, .maxRetry = 100ms});
    std::vector<ConnectionChange> changes;
    port.setConnectionListener([&](ConnectionChange c) { changes.push_back(c); });
    // A port nothing listens on: taken from a server that is gone again.
    NetworkAddress gone = std::make_unique<FakeServer>(ServerBehaviour{})->parsed();
    EXPECT_EQ(port.open(gone, {19200, FrameFormat::N1}), OpenError::Unreachable);
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(port.connected());
    EXPECT_FALSE(port.write(hex("01")));
    EXPECT_TRUE(changes.empty());
}

// Closing the program ends a wait on a server that says nothing at once, not when the
// time-out is up.
TEST(NetworkPort, CancelEndsAWaitAtOnce) {
    ServerBehaviour mute;
    mute.greet = false;
    FakeServer server(mute);
    NetworkPort port;
    port.setTiming({.connect = 10s, .confirm = 10s});
    std::thread closer([&] {
        std::this_thread::sleep_for(200ms);
        port.cancel();
    });
    const auto start = Clock::now();
    EXPECT_NE(port.open(server.parsed(), {19200, FrameFormat::N1}), OpenError::None);
    closer.join();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_FALSE(port.write(hex("01")));
}

// Answers that take 80 ms to come back still come within a 30 ms line time-out: the link
// adds the round trip it measured (from the purge answers) to every wait.
TEST(NetworkPort, TheLinkWaitsTheRoundTripLonger) {
    ServerBehaviour slow;
    slow.delay = 40ms;  // before each answer: purges and data alike
    slow.line = [](const Bytes& in) {
        return in.size() == 8 ? hex("f003020034c446") : Bytes{};  // type 52 at F0
    };
    FakeServer server(slow);
    NetworkPort port;
    ASSERT_EQ(port.open(server.parsed(), {19200, FrameFormat::N1}), OpenError::None);
    EXPECT_GE(port.roundTrip(), 40ms);
    EXPECT_LE(port.roundTrip(), RoundTrip::kCap);
    link::ModbusLink modbus(port);
    std::uint16_t value = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(modbus.readOne(0x0012, 30ms, value).ok()) << i;
        EXPECT_EQ(value, 0x0034);
    }
}

TEST(NetworkPort, ARawPortPassesBytesAndKeepsItsLine) {
    ServerBehaviour raw;
    raw.raw = true;
    raw.line = [](const Bytes& in) { return in == hex("01ff") ? hex("ff03") : Bytes{}; };
    FakeServer server(raw);
    NetworkPort port;
    auto address = server.parsed("tcp");
    address.fixedLine = LineSettings{9600, FrameFormat::E1};
    ASSERT_EQ(port.open(address, {19200, FrameFormat::N1}), OpenError::None);
    EXPECT_FALSE(port.lineControl().settable);
    EXPECT_EQ(port.lineControl().fixedSettings, (LineSettings{9600, FrameFormat::E1}));
    EXPECT_EQ(port.settings(), (LineSettings{9600, FrameFormat::E1}));
    EXPECT_FALSE(port.apply({19200, FrameFormat::N1}));
    EXPECT_TRUE(port.apply({9600, FrameFormat::E1}));
    port.purge();
    ASSERT_TRUE(port.write(hex("01ff")));
    EXPECT_EQ(toHex(readSome(port, 2)), "ff03");
    EXPECT_EQ(toHex(server.wire()), "01ff");
}

// A raw port has no server answers to time: an answer that came too late still tells how
// long the link takes, and the next waits are that much longer.
TEST(NetworkPort, ARawPortLearnsTheRoundTripFromALateAnswer) {
    ServerBehaviour slow;
    slow.raw = true;
    slow.delay = 120ms;
    slow.line = [](const Bytes& in) { return in.size() == 8 ? hex("f003020034c446") : Bytes{}; };
    FakeServer server(slow);
    NetworkPort port;
    ASSERT_EQ(port.open(server.parsed("tcp"), {115200, FrameFormat::N1}), OpenError::None);
    link::ModbusLink modbus(port);
    std::uint16_t value = 0;
    EXPECT_FALSE(modbus.readOne(0x0012, 30ms, value).ok());
    std::this_thread::sleep_for(150ms);  // the late answer is in
    EXPECT_TRUE(modbus.readOne(0x0012, 30ms, value).ok());
    EXPECT_GE(port.roundTrip(), 120ms);
}

TEST(RoundTrip, TheLargestRecentSampleBetweenFloorAndCap) {
    RoundTrip largest;
    EXPECT_EQ(largest.value(), RoundTrip::kFloor);
    largest.add(100us);
    EXPECT_EQ(largest.value(), RoundTrip::kFloor);
    largest.add(30ms);
    largest.add(12ms);
    EXPECT_EQ(largest.value(), 30ms);
    largest.add(1h);
    EXPECT_EQ(largest.value(), RoundTrip::kCap);
    for (std::size_t i = 0; i < RoundTrip::kSamples; ++i) largest.add(20ms);
    EXPECT_EQ(largest.value(), 20ms);  // the old samples have gone
}

}  // namespace
}  // namespace zr::platform
