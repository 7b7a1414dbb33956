#pragma once

#include <cstdint>
#include <string>

namespace zr::link {

// How one Modbus exchange ended. The first three mean that no answer was taken;
// the rest mean that bytes arrived but did not make a valid answer.
enum class LinkError {
    Ok,
    NoPort,              // no port is open
    WriteFailed,         // the request could not be written completely
    NoAnswer,            // nothing arrived within the time-out
    ShortAnswer,         // fewer bytes than the frame needs (cut short, or byte count overstated)
    ForeignAddress,      // the answer carries another device address
    BadCrc,              // the check value does not match
    ExceptionAnswer,     // the device refused the request (function code with bit 7 set)
    UnexpectedFunction,  // a function code that is neither 3 nor 16
    WrongLength,         // valid, but not the length the caller asked for
};

// True when no answer was taken at all: this is what counts as a missed poll.
constexpr bool isSilence(LinkError e) {
    return e == LinkError::NoPort || e == LinkError::WriteFailed || e == LinkError::NoAnswer;
}

// The technical name for logs and the command line: "no answer", "bad CRC",
// "exception answer 0x02", ...
std::string describe(LinkError error, std::uint8_t exceptionCode = 0);

// The user-facing form: "ошибка в отправке" / "send error" when nothing was taken,
// "ошибка в пакете" / "packet error" for a wrong length, "ошибка в ответе" /
// "response error" for an answer that did not validate.
std::string userText(LinkError error);

}  // namespace zr::link
