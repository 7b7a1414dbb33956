#include "core/config/ConfigWriter.h"

#include "core/app/Language.h"
#include "core/config/ConnectionGuard.h"
#include "core/config/DeviceClock.h"
#include "core/link/ReplyTimeouts.h"
#include "core/services/UserString.h"

namespace zr::config {

using app::tr2;
using namespace std::chrono_literals;

namespace {

// Talks to the device at another address for a while and goes back to the PC's address.
class AddressScope {
  public:
    explicit AddressScope(link::ModbusLink& link) : link_(link), saved_(link.address()) {}
    ~AddressScope() { link_.setAddress(saved_); }
    AddressScope(const AddressScope&) = delete;
    AddressScope& operator=(const AddressScope&) = delete;

  private:
    link::ModbusLink& link_;
    std::uint8_t saved_;
};

bool writeBlock(link::ModbusLink& link, app::Log& log, const DeviceConfig& block, int speedIndex) {
    log.info(tr2("Запись конфигурации", "Write configuration"));
    const link::Exchange ex =
        link.writeRegisters(kRegConfig, encodeConfig(block), link::writeTimeout(speedIndex));
    if (ex.ok())
        log.info(tr2("Конфигурация записана", "Configuration written"));
    else if (ex.answered())
        log.error(tr2("Конфигурация - ошибка в ответе", "Configuration: response error"));
    else
        log.error(tr2("Конфигурация - ошибка в отправке", "Configuration: send error"));
    return ex.ok();
}

}  // namespace

SaveConfigResult saveConfiguration(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                   const SaveConfigInput& in) {
    SaveConfigResult r;
    r.unlock.currentPassword = in.password.currentPassword;
    if (!requireConnected(in.deviceConnected, log)) return r;

    const bool fuel = layoutOf(in.block) == BlockLayout::Fuel;
    if (fuel) {
        r.unlock = services::unlock(link, clock, log, services::UnlockKind::Settings, in.password);
        if (r.unlock.failed()) return r;
    }
    if (in.image)
        r.cardFormatChanged = shownCardFormat(cardsOf(*in.image).cardFormat) !=
                              shownCardFormat(cardsOf(in.block).cardFormat);

    clock.sleepFor(20ms);
    AddressScope scope(link);
    r.blockSent = true;
    r.written = writeBlock(link, log, in.block, in.pcSpeedIndex);

    const std::uint8_t newAddress = portOf(in.block).address;
    r.addressChanged = newAddress != in.deviceAddress;
    // The device listens at its new address from the moment it took the block: the rest
    // of this save follows it there, or the device would be left unlocked.
    if (r.written && r.addressChanged) link.setAddress(newAddress);

    if (in.userString) {
        services::PasswordContext password = in.password;
        password.currentPassword = r.unlock.currentPassword;
        const auto idWrite =
            services::writeUserStringWithConfiguration(link, clock, log, *in.userString, password);
        r.unlock.currentPassword = idWrite.unlock.currentPassword;
    }
    r.speedChanged = portOf(in.block).speed != in.pcSpeedIndex;
    if (r.speedChanged)
        log.error(
            tr2("Смена скорости прибора.\nВыключите и включите прибор.\nСмените скорость в "
                "конфигураторе.",
                "Device speed changed.\nPower the device off and on.\nChange the speed in "
                "configurator."));
    if (r.addressChanged)
        log.error(tr2("Смена адреса прибора.\nСмените адрес в конфигураторе.",
                      "Device address changed.\nChange the address in configurator."));

    if (r.unlock.mustRestore()) services::restoreProtection(link, clock);
    if (fuel && in.setClockAfter)
        r.clockSet = setDeviceClock(link, clock, log, {in.deviceConnected, in.pcSpeedIndex});
    return r;
}

}  // namespace zr::config
