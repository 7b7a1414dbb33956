#include "core/platform/NetworkPort.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zr::platform {

using namespace std::chrono_literals;
namespace tn = telnet;
using Command = tn::ComPortCommand;

namespace {

constexpr std::size_t kChunk = 2048;
// What the program answers when a server asks for its signature.
constexpr std::string_view kSignature = "zrconf";

std::chrono::milliseconds until(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0ms;
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

std::size_t slot(Command c) {
    return static_cast<std::size_t>(c);
}

// How long a raw server keeps a connection before it counts as serving again.
constexpr auto kKeptConnection = 1s;

}  // namespace

NetworkPort::NetworkPort() = default;

NetworkPort::~NetworkPort() {
    close();
}

void NetworkPort::cancel() {
    cancelled_ = true;
    client_.cancel();
}

LineSettings NetworkPort::settings() const {
    if (!rfc2217() && address_.fixedLine) return *address_.fixedLine;
    return rfc2217() ? confirmed_ : wanted_;
}

LineControl NetworkPort::lineControl() const {
    if (rfc2217()) return {};
    return {false, address_.fixedLine};
}

OpenError NetworkPort::open(const NetworkAddress& address, const LineSettings& settings) {
    close();
    address_ = address;
    wanted_ = confirmed_ = settings;
    roundTrip_.reset();
    retryPause_ = timing_.firstRetry;
    open_ = true;
    const OpenError e = connect();
    everConnected_ = announcedUp_ = e == OpenError::None;
    pendingAnnouncement_.reset();
    if (e == OpenError::None) {
        connected_ = true;
    } else if (e == OpenError::NoComPortControl || e == OpenError::LineRefused) {
        open_ = false;
    } else {
        nextAttempt_ = Clock::now() + retryPause_;
    }
    return e;
}

void NetworkPort::close() {
    client_.close();
    open_ = connected_ = false;
    inbox_.clear();
    purgesSent_.clear();
    requestSent_.reset();
}

OpenError NetworkPort::connect() {
    if (cancelled_) return OpenError::Unreachable;
    const auto start = Clock::now();
    if (!client_.connect(address_.host, "", address_.port, timing_.connect))
        return OpenError::Unreachable;
    // The handshake took one round trip: the first sample, before any exchange.
    roundTrip_.reset();
    roundTrip_.add(Clock::now() - start);
    client_.tuneForLine();
    inbox_.clear();
    purgesSent_.clear();
    requestSent_.reset();
    suspended_ = false;
    if (!rfc2217()) return OpenError::None;

    decoder_ = tn::Decoder();
    options_ = tn::Negotiation();
    awaiting_.fill(false);
    purgeAnswered_ = false;
    const OpenError e = negotiate(Clock::now() + timing_.confirm);
    if (e != OpenError::None) {
        client_.close();
        return e;
    }
    return OpenError::None;
}

OpenError NetworkPort::negotiate(Clock::time_point deadline) {
    if (!send(options_.offers())) return OpenError::ServerClosed;
    while (!options_.comPortAccepted() && !options_.comPortRefused()) {
        if (Clock::now() >= deadline) return OpenError::NoComPortControl;
        if (!pump(deadline)) return OpenError::ServerClosed;
    }
    if (!options_.comPortAccepted()) return OpenError::NoComPortControl;
    if (!confirmLine(wanted_))
        return client_.broken() ? OpenError::ServerClosed : OpenError::LineRefused;
    const std::uint8_t noFlow = tn::kControlNoFlow;
    sendCommand(Command::SetControl, {&noFlow, 1});
    learnPurgeAnswers();
    return client_.broken() ? OpenError::ServerClosed : OpenError::None;
}

// A server that answers purges lets the program drop, exactly, what was on its way
// before the purge; one that does not gets purges all the same.
void NetworkPort::learnPurgeAnswers() {
    const std::uint8_t what = tn::kPurgeReceive;
    const auto sent = Clock::now();
    purgesSent_.push_back(sent);
    sendCommand(Command::PurgeData, {&what, 1});
    const auto deadline = sent + timing_.confirm;
    while (!purgesSent_.empty() && Clock::now() < deadline && pump(deadline)) {
    }
    purgeAnswered_ = purgesSent_.empty();
    purgesSent_.clear();
    unsettled_ = false;
}

bool NetworkPort::confirmLine(const LineSettings& line) {
    awaiting_.fill(false);
    for (Command c :
         {Command::SetBaudRate, Command::SetDataSize, Command::SetParity, Command::SetStopSize})
        awaiting_[slot(c)] = true;
    commandsSent_ = Clock::now();
    commandSampled_ = false;
    if (!send(tn::lineSettingsCommands(line))) return false;
    const auto deadline = Clock::now() + timing_.confirm + roundTrip_.value();
    while (std::any_of(awaiting_.begin(), awaiting_.end(), [](bool a) { return a; })) {
        if (Clock::now() >= deadline || !pump(deadline)) {
            awaiting_.fill(false);
            return false;
        }
    }
    const std::uint8_t parity = line.parity() == Parity::Odd    ? tn::kParityOdd
                                : line.parity() == Parity::Even ? tn::kParityEven
                                                                : tn::kParityNone;
    const std::uint8_t stop = line.stopBits() == 2 ? tn::kStopTwo : tn::kStopOne;
    const bool same = confirmedBaud_ == static_cast<std::uint32_t>(line.baud) &&
                      confirmedByte_[slot(Command::SetDataSize)] == 8 &&
                      confirmedByte_[slot(Command::SetParity)] == parity &&
                      confirmedByte_[slot(Command::SetStopSize)] == stop;
    if (same) confirmed_ = line;
    // What the line sent while it changed is no answer to anything.
    unsettled_ = true;
    return same;
}

bool NetworkPort::apply(const LineSettings& settings) {
    wanted_ = settings;
    if (!rfc2217()) return !address_.fixedLine || *address_.fixedLine == settings;
    if (!open_ || !ensureConnected()) return false;
    return confirmLine(settings);
}

bool NetworkPort::ensureConnected() {
    if (connected_) return true;
    if (!open_ || cancelled_ || Clock::now() < nextAttempt_) return false;
    if (connect() == OpenError::None) {
        connected_ = true;
        const auto change =
            everConnected_ ? ConnectionChange::Restored : ConnectionChange::Established;
        everConnected_ = true;
        // An RFC 2217 server has shown it serves by agreeing on the line. A raw one may
        // take a connection only to close it (its line is in use): it has shown it once
        // it kept the connection a while.
        if (rfc2217()) {
            announce(change);
        } else {
            pendingAnnouncement_ = change;
            connectedAt_ = Clock::now();
        }
        return true;
    }
    retryPause_ = std::min(retryPause_ * 2, timing_.maxRetry);
    nextAttempt_ = Clock::now() + retryPause_;
    return false;
}

void NetworkPort::announce(ConnectionChange change) {
    pendingAnnouncement_.reset();
    announcedUp_ = true;
    retryPause_ = timing_.firstRetry;
    if (listener_) listener_(change);
}

void NetworkPort::lose() {
    if (!connected_) return;
    client_.close();
    connected_ = false;
    inbox_.clear();
    purgesSent_.clear();
    requestSent_.reset();
    pendingAnnouncement_.reset();
    // A connection that never served counts as an attempt that failed.
    if (!announcedUp_) retryPause_ = std::min(retryPause_ * 2, timing_.maxRetry);
    nextAttempt_ = Clock::now() + retryPause_;
    // Said once for each time the connection was said to be up.
    if (announcedUp_ && listener_ && !cancelled_) listener_(ConnectionChange::Lost);
    announcedUp_ = false;
}

bool NetworkPort::send(const tn::Bytes& bytes) {
    if (client_.send(bytes, timing_.send)) return true;
    if (connected_)
        lose();
    else
        client_.close();
    return false;
}

void NetworkPort::sendCommand(Command command, std::span<const std::uint8_t> value) {
    send(tn::comPortCommand(command, value));
}

bool NetworkPort::pump(Clock::time_point deadline) {
    std::uint8_t chunk[kChunk];
    const std::size_t n = client_.receiveSome(chunk, until(deadline));
    if (n == 0) {
        if (!client_.broken() && !cancelled_) return true;  // the time passed
        if (connected_)
            lose();
        else
            client_.close();
        return false;
    }
    take({chunk, n});
    return true;
}

void NetworkPort::answerArrived() {
    if (!requestSent_) return;
    // The request's own time on the line is the device's share, not the network's.
    roundTrip_.add(Clock::now() - *requestSent_ - requestOnLine_);
    requestSent_.reset();
}

void NetworkPort::take(std::span<const std::uint8_t> bytes) {
    if (!rfc2217()) {
        answerArrived();
        inbox_.insert(inbox_.end(), bytes.begin(), bytes.end());
        return;
    }
    std::vector<tn::Event> events;
    decoder_.feed(bytes, events);
    for (const auto& e : events) handle(e);
}

void NetworkPort::handle(const tn::Event& e) {
    switch (e.kind) {
        case tn::Event::Kind::Data:
            // Older than a purge still unanswered: dropped as the purge wants.
            if (!purgesSent_.empty()) break;
            answerArrived();
            inbox_.insert(inbox_.end(), e.value.begin(), e.value.end());
            break;
        case tn::Event::Kind::Negotiation:
            if (const tn::Bytes reply = options_.react(e.verb, e.option); !reply.empty())
                send(reply);
            decoder_.setServerBinary(options_.serverBinary());
            break;
        case tn::Event::Kind::ComPort:
            comPortAnswer(e);
            break;
    }
}

void NetworkPort::comPortAnswer(const tn::Event& e) {
    if (e.command == tn::kServerAnswer + static_cast<std::uint8_t>(Command::Signature)) {
        // An empty signature asks for the program's own.
        if (e.value.empty())
            sendCommand(
                Command::Signature,
                {reinterpret_cast<const std::uint8_t*>(kSignature.data()), kSignature.size()});
        return;
    }
    const auto command = tn::answeredCommand(e);
    if (!command) return;
    switch (*command) {
        case Command::SetBaudRate:
        case Command::SetDataSize:
        case Command::SetParity:
        case Command::SetStopSize:
            if (*command == Command::SetBaudRate)
                confirmedBaud_ = tn::answerBaud(e);
            else
                confirmedByte_[slot(*command)] = tn::answerByte(e);
            if (awaiting_[slot(*command)] && !commandSampled_) {
                roundTrip_.add(Clock::now() - commandsSent_);
                commandSampled_ = true;
            }
            awaiting_[slot(*command)] = false;
            break;
        case Command::PurgeData:
            if (!purgesSent_.empty()) {
                roundTrip_.add(Clock::now() - purgesSent_.front());
                purgesSent_.pop_front();
            }
            break;
        case Command::FlowControlSuspend:
            suspended_ = true;
            break;
        case Command::FlowControlResume:
            suspended_ = false;
            break;
        default:
            break;
    }
}

void NetworkPort::purge() {
    if (!connected_) return;
    // What has arrived already is older than the request to come: the answer to an
    // earlier request come too late, perhaps (its time is a sample all the same).
    std::uint8_t chunk[kChunk];
    for (;;) {
        const std::size_t n = client_.receiveSome(chunk, 0ms);
        if (n == 0) break;
        take({chunk, n});
    }
    if (client_.broken()) {
        lose();
        return;
    }
    if (!inbox_.empty()) unsettled_ = true;
    inbox_.clear();
    requestSent_.reset();
    if (!rfc2217() || !unsettled_) return;
    // The server may still hold more of it: it drops it too. Only then, and not before
    // every request: its answer and the device's would travel as two small pieces, and a
    // server that holds its second piece until the first is acknowledged would make every
    // exchange wait for the acknowledgement.
    unsettled_ = false;
    // A purge whose answer is long overdue: the server has stopped answering them.
    if (!purgesSent_.empty() && Clock::now() - purgesSent_.front() > timing_.confirm) {
        purgesSent_.clear();
        purgeAnswered_ = false;
    }
    const std::uint8_t what = tn::kPurgeReceive;
    if (purgeAnswered_) purgesSent_.push_back(Clock::now());
    sendCommand(Command::PurgeData, {&what, 1});
    // Its answer is awaited, so that the request acknowledges it as it goes out.
    const auto deadline = Clock::now() + roundTrip_.value() * 2;
    while (!purgesSent_.empty() && Clock::now() < deadline && pump(deadline)) {
    }
}

bool NetworkPort::write(std::span<const std::uint8_t> bytes) {
    if (!open_ || !ensureConnected()) return false;
    if (pendingAnnouncement_ && Clock::now() - connectedAt_ >= kKeptConnection)
        announce(*pendingAnnouncement_);
    if (suspended_) {
        const auto deadline = Clock::now() + timing_.send;
        while (suspended_ && Clock::now() < deadline && pump(deadline)) {
        }
        if (!connected_) return false;
    }
    tn::Bytes out;
    if (rfc2217())
        tn::appendData(out, bytes, options_.ourBinary());
    else
        out.assign(bytes.begin(), bytes.end());
    if (!send(out)) return false;
    const LineSettings line = settings();
    requestSent_ = Clock::now();
    requestOnLine_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(bytes.size()) * line.bitsPerCharacter() / std::max(line.baud, 1)));
    return true;
}

std::size_t NetworkPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    for (;;) {
        while (got < buffer.size() && !inbox_.empty()) {
            buffer[got++] = inbox_.front();
            inbox_.pop_front();
        }
        if (got == buffer.size()) return got;
        if (!connected_ || Clock::now() >= deadline || !pump(deadline)) {
            // Cut short: the rest may still come, and must not pass for the next answer.
            unsettled_ = true;
            return got;
        }
    }
}

}  // namespace zr::platform
