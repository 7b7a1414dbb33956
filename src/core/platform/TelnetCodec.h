#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/platform/LineSettings.h"

namespace zr::platform::telnet {

using Bytes = std::vector<std::uint8_t>;

// Telnet command bytes.
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

// The options a serial device server and the program agree on.
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPort = 44;

// COM port control commands as the client sends them; the server answers with the same
// command plus 100 and the value now in force.
enum class ComPortCommand : std::uint8_t {
    Signature = 0,
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
inline constexpr std::uint8_t kServerAnswer = 100;

// Values of the commands.
inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kParityOdd = 2;
inline constexpr std::uint8_t kParityEven = 3;
inline constexpr std::uint8_t kStopOne = 1;
inline constexpr std::uint8_t kStopTwo = 2;
inline constexpr std::uint8_t kControlNoFlow = 1;  // SET-CONTROL: no flow control
inline constexpr std::uint8_t kPurgeReceive = 1;   // PURGE-DATA: the server's receive buffer

// ---- Encoder: what the program sends ----

// Data for the line: every 0xFF doubled; while the program's side is not in binary mode,
// a CR is followed by NUL, as plain Telnet wants it.
void appendData(Bytes& out, std::span<const std::uint8_t> data, bool binary);
// IAC verb option.
Bytes negotiation(std::uint8_t verb, std::uint8_t option);
// IAC SB COM-PORT command value... IAC SE, 0xFF in the value doubled.
Bytes comPortCommand(ComPortCommand command, std::span<const std::uint8_t> value);
// The four commands that set the line: speed, 8 data bits, parity, stop bits.
Bytes lineSettingsCommands(const LineSettings& line);

// ---- Decoder: what the server sends ----

struct Event {
    enum class Kind {
        Data,         // line data, in `value`
        Negotiation,  // IAC WILL/WONT/DO/DONT option
        ComPort,      // a COM-PORT subnegotiation: command (as sent, 100 + n) and value
    };
    Kind kind = Kind::Negotiation;
    std::uint8_t verb = 0;
    std::uint8_t option = 0;
    std::uint8_t command = 0;
    Bytes value;
};

// Splits what a Telnet server sends into line data and commands, in the order they came
// (data before a purge's answer is older than the purge). Keeps its state between
// pieces, so a command may be cut anywhere. Subnegotiations of other options and the
// one-byte commands (NOP, GA ...) are dropped; a subnegotiation longer than any that the
// COM port option sends is dropped whole.
class Decoder {
  public:
    static constexpr std::size_t kMaxSubnegotiation = 64;

    void feed(std::span<const std::uint8_t> in, std::vector<Event>& events);
    // While the server's side is not in binary mode, CR NUL stands for CR.
    void setServerBinary(bool binary) { serverBinary_ = binary; }

  private:
    enum class State { Data, Iac, Verb, Sb, SbIac, CarriageReturn };
    void endSubnegotiation(std::vector<Event>& events);
    static void addData(std::vector<Event>& events, std::uint8_t byte);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Bytes sb_;
    bool sbOverflow_ = false;
    bool serverBinary_ = false;
};

// The program's side of the option negotiation, as RFC 1143 asks it: the program offers
// COM port control, binary transmission both ways and no go-aheads; it agrees to those
// when the server asks, refuses everything else once, and never answers a reply to its
// own request, so that no two ends can loop.
class Negotiation {
  public:
    // What the program says first.
    Bytes offers();
    // The program's reply to the server's IAC `verb` `option` (empty: nothing to say).
    Bytes react(std::uint8_t verb, std::uint8_t option);

    // The server took COM port control (DO COM-PORT) or refused it (DONT, or WONT before it
    // was ever taken); neither yet while the offer waits for an answer.
    bool comPortAccepted() const { return ours_[kComPort] == State::Yes; }
    bool comPortRefused() const { return ours_[kComPort] == State::No; }
    bool ourBinary() const { return ours_[kBinary] == State::Yes; }
    bool serverBinary() const { return theirs_[kBinary] == State::Yes; }

  private:
    enum class State : std::uint8_t { No, Yes, Asked };
    std::array<State, 256> ours_{};
    std::array<State, 256> theirs_{};
    std::array<bool, 512> refused_{};  // refused once: the server's side, then ours
};

// The values of the server's answers, when they have the size the command has.
std::optional<std::uint32_t> answerBaud(const Event& event);
std::optional<std::uint8_t> answerByte(const Event& event);
// The answer's command as the client's command (answer 101 is SET-BAUDRATE).
std::optional<ComPortCommand> answeredCommand(const Event& event);

}  // namespace zr::platform::telnet
