/*
 * Translates between a plain byte line and the Telnet stream that carries it, including the serial
 * port commands of the COM-PORT option. Outgoing data and command values have their kIac bytes
 * doubled; incoming bytes go through a state machine that turns them into events for data,
 * negotiation and COM-PORT answers. The decoder's state lasts between calls, so a sequence may be
 * cut at any byte. Negotiation keeps a state per option and side and replies only where a reply is
 * due, which keeps two ends from answering each other without end. The last functions check and
 * unpack the answer events.
 */
#include "core/platform/TelnetCodec.h"

namespace zr::platform::telnet {

namespace {
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kDataSize8 = 8;
}  // namespace

void appendData(Bytes& out, std::span<const std::uint8_t> data, bool binary) {
    for (std::uint8_t b : data) {
        out.push_back(b);
        // Doubled, or the receiver would take the byte as the start of a command.
        if (b == kIac) out.push_back(kIac);
        // Outside binary mode a bare carriage return travels as CR NUL: the data 13 65 goes out as
        // 13 0 65.
        if (b == kCr && !binary) out.push_back(kNul);
    }
}

Bytes negotiation(std::uint8_t verb, std::uint8_t option) {
    return {kIac, verb, option};
}

Bytes comPortCommand(ComPortCommand command, std::span<const std::uint8_t> value) {
    // The frame is IAC SB, option, command, value, IAC SE. A value of one byte 8 makes 7 bytes in
    // all; a kIac inside the value is doubled so that it cannot be read as the end.
    Bytes out{kIac, kSb, kComPort, static_cast<std::uint8_t>(command)};
    for (std::uint8_t b : value) {
        out.push_back(b);
        if (b == kIac) out.push_back(kIac);
    }
    out.push_back(kIac);
    out.push_back(kSe);
    return out;
}

Bytes lineSettingsCommands(const LineSettings& line) {
    const auto baud = static_cast<std::uint32_t>(line.baud);
    // The speed goes out with the high byte first: 19200 is 0x4B00 and becomes 0, 0, 75, 0.
    const std::uint8_t speed[] = {
        static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
        static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    std::uint8_t parity = kParityNone;
    if (line.parity() == Parity::Odd) parity = kParityOdd;
    if (line.parity() == Parity::Even) parity = kParityEven;
    const std::uint8_t size = kDataSize8;
    const std::uint8_t stop = line.stopBits() == 2 ? kStopTwo : kStopOne;
    Bytes out = comPortCommand(ComPortCommand::SetBaudRate, speed);
    // Each setting is a complete command of its own; the four are joined so that the caller can
    // send them in one piece.
    for (const Bytes& part : {comPortCommand(ComPortCommand::SetDataSize, {&size, 1}),
                              comPortCommand(ComPortCommand::SetParity, {&parity, 1}),
                              comPortCommand(ComPortCommand::SetStopSize, {&stop, 1})})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

void Decoder::addData(std::vector<Event>& events, std::uint8_t byte) {
    // Neighbouring data bytes share one event, and other kinds of event start a new run, so the
    // order on the line is kept. A run also continues over calls when the caller passes the same
    // list again.
    if (events.empty() || events.back().kind != Event::Kind::Data)
        events.push_back({Event::Kind::Data, 0, 0, 0, {}});
    events.back().value.push_back(byte);
}

void Decoder::feed(std::span<const std::uint8_t> in, std::vector<Event>& events) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        switch (state_) {
            case State::CarriageReturn:
                state_ = State::Data;
                // The NUL after a carriage return is padding and is dropped. Any other byte is
                // handled as ordinary data below, so CR LF keeps both bytes and a kIac here still
                // starts a command.
                if (b == kNul) break;
                [[fallthrough]];
            case State::Data:
                if (b == kIac) {
                    state_ = State::Iac;
                } else {
                    addData(events, b);
                    if (b == kCr && !serverBinary_) state_ = State::CarriageReturn;
                }
                break;
            case State::Iac:
                if (b == kIac) {
                    addData(events, kIac);
                    state_ = State::Data;
                } else if (b >= kWill && b <= kDont) {
                    verb_ = b;
                    state_ = State::Verb;
                } else if (b == kSb) {
                    sb_.clear();
                    sbOverflow_ = false;
                    state_ = State::Sb;
                } else {
                    state_ = State::Data;  // NOP, GA, a stray SE ...: nothing for the line
                }
                break;
            case State::Verb:
                events.push_back({Event::Kind::Negotiation, verb_, b, 0, {}});
                state_ = State::Data;
                break;
            case State::Sb:
                if (b == kIac) {
                    state_ = State::SbIac;
                } else if (sb_.size() < kMaxSubnegotiation) {
                    sb_.push_back(b);
                } else {
                    sbOverflow_ = true;
                }
                break;
            case State::SbIac:
                if (b == kIac) {
                    if (sb_.size() < kMaxSubnegotiation)
                        sb_.push_back(kIac);
                    else
                        sbOverflow_ = true;
                    state_ = State::Sb;
                } else if (b == kSe) {
                    endSubnegotiation(events);
                    state_ = State::Data;
                } else {
                    // A command inside a subnegotiation breaks it off: the subnegotiation
                    // is dropped and the command taken as it stands.
                    state_ = State::Iac;
                    // Steps back so that the same byte is read again as a command. At index 0 the
                    // unsigned value wraps round and the loop's ++i brings it back to 0.
                    --i;
                }
                break;
        }
    }
}

void Decoder::endSubnegotiation(std::vector<Event>& events) {
    // The first byte is the option and the second the command, so fewer than two cannot be an
    // answer. With exactly two, the event has an empty value.
    if (sbOverflow_ || sb_.size() < 2 || sb_[0] != kComPort) return;
    Event e;
    e.kind = Event::Kind::ComPort;
    e.command = sb_[1];
    e.value.assign(sb_.begin() + 2, sb_.end());
    events.push_back(std::move(e));
}

namespace {

bool acceptedOnOurSide(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

bool acceptedOnServerSide(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead;
}

}  // namespace

Bytes Negotiation::offers() {
    Bytes out;
    // kWill offers an option for our side and kDo asks the server for its side. Marking both as
    // Asked lets react() take the server's agreement as the answer, not as a new request.
    for (const auto& [verb, option] : {std::pair{kWill, kComPort},
                                       {kWill, kBinary},
                                       {kDo, kBinary},
                                       {kWill, kSuppressGoAhead},
                                       {kDo, kSuppressGoAhead}}) {
        const Bytes n = negotiation(verb, option);
        out.insert(out.end(), n.begin(), n.end());
        (verb == kWill ? ours_ : theirs_)[option] = State::Asked;
    }
    return out;
}

Bytes Negotiation::react(std::uint8_t verb, std::uint8_t option) {
    const bool toUs = verb == kDo || verb == kDont;
    State& state = toUs ? ours_[option] : theirs_[option];
    // The two sides of an option have separate entries: 0 to 255 for the server's side, 256 to 511
    // for ours.
    bool& refused = refused_[(toUs ? 256u : 0u) + option];
    const bool wanted = toUs ? acceptedOnOurSide(option) : acceptedOnServerSide(option);
    const std::uint8_t yes = toUs ? kWill : kDo;
    const std::uint8_t no = toUs ? kWont : kDont;
    if (verb == kDo || verb == kWill) {
        // The option is already on, so nothing changes; a reply here could start an endless
        // exchange.
        if (state == State::Yes) return {};
        if (wanted) {
            const bool asked = state == State::Asked;
            state = State::Yes;
            // Agreement to our own offer needs no reply; a request that the server started does.
            return asked ? Bytes{} : negotiation(yes, option);
        }
        // A refusal is sent once for each option and side, and repeated requests are then passed
        // over in silence.
        if (refused) return {};
        refused = true;
        return negotiation(no, option);
    }
    // Switching off is confirmed only if the option was on. A refusal of our offer finds the state
    // Asked, sets it to No and gets no reply.
    const bool was = state == State::Yes;
    state = State::No;
    return was ? negotiation(no, option) : Bytes{};
}

std::optional<std::uint32_t> answerBaud(const Event& event) {
    // Only the kind and the length are checked, not which command was answered; answeredCommand()
    // tells that. The bytes 0, 0, 75, 0 give 75 * 256 = 19200.
    if (event.kind != Event::Kind::ComPort || event.value.size() != 4) return std::nullopt;
    return (std::uint32_t{event.value[0]} << 24) | (std::uint32_t{event.value[1]} << 16) |
           (std::uint32_t{event.value[2]} << 8) | std::uint32_t{event.value[3]};
}

std::optional<std::uint8_t> answerByte(const Event& event) {
    // For answers with a one-byte value, such as data size, parity or stop size; an empty or
    // longer value gives nothing.
    if (event.kind != Event::Kind::ComPort || event.value.size() != 1) return std::nullopt;
    return event.value[0];
}

std::optional<ComPortCommand> answeredCommand(const Event& event) {
    // The server answers with the command's number plus kServerAnswer. Numbers below that, or
    // beyond the answer to PurgeData, are rejected before the subtraction, so the cast gets no
    // negative number and none above PurgeData.
    if (event.kind != Event::Kind::ComPort || event.command < kServerAnswer ||
        event.command > kServerAnswer + static_cast<std::uint8_t>(ComPortCommand::PurgeData))
        return std::nullopt;
    return static_cast<ComPortCommand>(event.command - kServerAnswer);
}

}  // namespace zr::platform::telnet
