/*
 * Sets the device clock from the PC's and converts between wall time, seconds and the four bytes
 * sent. setDeviceClock runs the connection guard, then unixSeconds and encodeDeviceTime, then the
 * register write, and logs one outcome.
 */
#include "core/config/DeviceClock.h"

#include "core/app/Language.h"
#include "core/config/BlockBytes.h"
#include "core/config/ConnectionGuard.h"
#include "core/link/ReplyTimeouts.h"

namespace zr::config {

using app::tr2;

std::array<std::uint8_t, 4> encodeDeviceTime(std::uint32_t seconds) {
    std::array<std::uint8_t, 4> b{};
    wire::putDword(b, 0, seconds);
    return b;
}

std::uint32_t decodeDeviceTime(std::span<const std::uint8_t> bytes) {
    return wire::dword(bytes, 0);
}

std::uint32_t unixSeconds(platform::WallTime time) {
    // The cast to whole seconds drops the fraction: 1.9 s counts as 1.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count());
}

bool setDeviceClock(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                    const SetClockInput& in) {
    if (!requireConnected(in.deviceConnected, log)) return false;
    // The time is read after the guard and right before the write, so the value sent is as fresh
    // as possible.
    const auto data = encodeDeviceTime(unixSeconds(clock.wallNow()));
    const link::Exchange ex =
        link.writeRegisters(kRegDeviceClock, data, link::writeTimeout(in.speedIndex));
    if (ex.ok()) {
        log.success(tr2("Время установлено", "Time has been set"));
        return true;
    }
    // Not ok but answered means a reply came and was no success; otherwise no reply counted.
    if (ex.answered())
        log.error(tr2("Установка времени - ошибка в ответе", "Set time failed: response error"));
    else
        log.error(tr2("Установка времени - ошибка в отправке", "Set time failed: send error"));
    return false;
}

}  // namespace zr::config
