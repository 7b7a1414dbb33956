/*
 * Turns the outcome of an exchange into text: describe gives each error its own English name,
 * while userText folds them into three translated messages.
 */
#include "core/link/LinkError.h"

#include <cstdio>

#include "core/app/Language.h"

namespace zr::link {

std::string describe(LinkError error, std::uint8_t exceptionCode) {
    switch (error) {
        case LinkError::Ok: return "ok";
        case LinkError::NoPort: return "no port open";
        case LinkError::WriteFailed: return "write failed";
        case LinkError::NoAnswer: return "no answer";
        case LinkError::ShortAnswer: return "short answer";
        case LinkError::ForeignAddress: return "foreign address";
        case LinkError::BadCrc: return "bad CRC";
        case LinkError::ExceptionAnswer: {
            char text[32];
            // The text takes 21 characters and a terminator, so it fits the 32 bytes.
            std::snprintf(text, sizeof text, "exception answer 0x%02X", exceptionCode);
            return text;
        }
        case LinkError::UnexpectedFunction: return "unexpected function";
        case LinkError::WrongLength: return "wrong length";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

std::string userText(LinkError error) {
    using app::tr2;
    // Silence is tested first and the last line takes whatever remains. That includes Ok, so
    // success has to be ruled out before the call.
    if (isSilence(error)) return tr2("ошибка в отправке", "send error");
    if (error == LinkError::WrongLength) return tr2("ошибка в пакете", "packet error");
    return tr2("ошибка в ответе", "response error");
}

}  // namespace zr::link
