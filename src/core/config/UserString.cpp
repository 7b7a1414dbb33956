/*
 * Moves the identifier text between UTF-8 strings and the 64-byte register block of the device.
 * Both writers send through sendUserString, which encodes the text first; the reader asks for the
 * exact register count and passes the bytes to decodeUserString. A write has to unlock the device
 * beforehand, and a failed unlock ends it before the string is sent. After a failed exchange,
 * answered() separates silence, which is not logged here, from a bad answer, which is.
 */
#include "core/config/UserString.h"

#include <algorithm>

#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/platform/Cp1251.h"

namespace zr::config {

using app::tr2;
using namespace std::chrono_literals;

namespace {

constexpr auto kReadTimeout = 100ms;
constexpr auto kWriteTimeout = 400ms;

link::Exchange sendUserString(link::ModbusLink& link, std::string_view text) {
    return link.writeRegisters(kRegUserString, encodeUserString(text), kWriteTimeout);
}

}  // namespace

std::array<std::uint8_t, kUserStringBytes> encodeUserString(std::string_view text) {
    std::array<std::uint8_t, kUserStringBytes> out{};
    const std::string raw = platform::utf8ToCp1251(text);
    // The cut is made after the conversion, so it counts characters: 64 Cyrillic letters are 128
    // bytes in UTF-8 but 64 here, and all of them fit. A text of that full length leaves no zero
    // byte behind it.
    std::copy_n(raw.begin(), std::min(raw.size(), out.size()), out.begin());
    return out;
}

std::string decodeUserString(std::span<const std::uint8_t> bytes) {
    const auto limited = bytes.first(std::min(bytes.size(), kUserStringBytes));
    // With no zero among the bytes, find returns the end and the whole block is text, which is how
    // a full 64-character string comes back.
    const auto zero = std::find(limited.begin(), limited.end(), 0);
    return platform::cp1251ToUtf8(std::string(limited.begin(), zero));
}

std::optional<std::string> readUserString(link::ModbusLink& link, app::Log& log,
                                          UserStringReader reader) {
    const link::Exchange ex = link.readExact(kRegUserString, kUserStringRegisters, kReadTimeout);
    if (ex.ok()) return decodeUserString(ex.data);
    if (!ex.answered()) return std::nullopt;
    const bool button = reader == UserStringReader::Button;
    if (ex.error == link::LinkError::WrongLength)
        log.error(
            tr2("Чтение регистра - ошибка в пакете",
                button ? "Register read failed: packet error" : "Register read: packet error"));
    else
        log.error(
            tr2("Чтение регистра - ошибка в ответе",
                button ? "Register read failed: response error" : "Register read: response error"));
    return std::nullopt;
}

UserStringWriteResult writeUserStringWithConfiguration(link::ModbusLink& link,
                                                       platform::Clock& clock, app::Log& log,
                                                       std::string_view text,
                                                       const protection::PasswordContext& password) {
    UserStringWriteResult r;
    r.unlock = protection::unlock(link, clock, log, protection::UnlockKind::Settings, password);
    // Here attempted is still false, which tells the caller that the string was not sent.
    if (r.unlock.failed()) return r;
    const link::Exchange ex = sendUserString(link, text);
    r.attempted = true;
    r.written = ex.ok();
    if (!ex.ok() && ex.answered())
        log.error(tr2("Ошибка записи идентификатора", "Identifier write error"));
    return r;
}

UserStringWriteResult writeUserString(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                      std::uint8_t typeCode, std::string_view text,
                                      const protection::PasswordContext& password) {
    UserStringWriteResult r;
    // The two early returns below skip unlock, so the result must already carry the caller's
    // password.
    r.unlock.currentPassword = password.currentPassword;
    if (text.empty()) {
        log.error(tr2("Идентификатор не задан", "Identifier is not set"));
        return r;
    }
    if (link::familyOf(typeCode) != link::Family::FuelController) return r;
    r.unlock = protection::unlock(link, clock, log, protection::UnlockKind::Settings, password);
    if (r.unlock.failed()) return r;
    // No return may come between this write and the end: the device has to be locked again even
    // when the write fails.
    const link::Exchange ex = sendUserString(link, text);
    r.attempted = true;
    r.written = ex.ok();
    if (ex.ok())
        log.success(tr2("Идентификатор записан", "Identifier written"));
    else if (ex.answered())
        log.error(tr2("Ошибка записи", "Write error"));
    // Like every other settings write, leave the device locked again.
    if (r.unlock.mustRestore()) protection::restoreProtection(link, clock);
    return r;
}

}  // namespace zr::config
