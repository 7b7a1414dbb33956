#include "core/config/ConfigWriter.h"

#include <cstdio>

#include "core/app/Language.h"
#include "core/config/ConnectionGuard.h"
#include "core/config/DeviceClock.h"
#include "core/link/Identification.h"
#include "core/link/ReplyTimeouts.h"
#include "core/config/UserString.h"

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

link::Exchange writeBlock(link::ModbusLink& link, app::Log& log, const DeviceConfig& block,
                          int speedIndex) {
    log.info(tr2("Запись конфигурации", "Write configuration"));
    const link::Exchange ex =
        link.writeRegisters(kRegConfig, encodeConfig(block), link::writeTimeout(speedIndex));
    if (ex.ok())
        log.info(tr2("Конфигурация записана", "Configuration written"));
    else if (ex.answered())
        log.error(tr2("Конфигурация - ошибка в ответе", "Configuration: response error"));
    else
        log.error(tr2("Конфигурация - ошибка в отправке", "Configuration: send error"));
    return ex;
}

// The answer to a block that moves the device was lost, and with it the news whether the
// device took the block. Asks where it listens now, at the new address first, then at the
// old one, and leaves the link at the one that answered (the old one when neither did).
std::optional<std::uint8_t> findMovedDevice(link::ModbusLink& link, platform::Clock& clock,
                                            app::Log& log, std::uint8_t newAddress,
                                            std::uint8_t oldAddress) {
    for (const std::uint8_t address : {newAddress, oldAddress}) {
        link.setAddress(address);
        clock.sleepFor(20ms);
        std::uint16_t type = 0;
        if (link.readOne(link::kRegTypeCaps, 200ms, type).ok()) {
            char text[128];
            std::snprintf(
                text, sizeof text,
                tr2("Прибор отвечает по адресу %02X", "The device answers at address %02X"),
                address);
            log.info(text);
            return address;
        }
    }
    char text[128];
    std::snprintf(text, sizeof text,
                  tr2("Прибор не отвечает ни по адресу %02X, ни по адресу %02X",
                      "The device answers neither at address %02X nor at address %02X"),
                  newAddress, oldAddress);
    log.error(text);
    link.setAddress(oldAddress);
    return std::nullopt;
}

}  // namespace

SaveConfigResult saveConfiguration(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                   const SaveConfigInput& in) {
    SaveConfigResult r;
    r.unlock.currentPassword = in.password.currentPassword;
    if (!requireConnected(in.deviceConnected, log)) return r;

    const bool fuel = layoutOf(in.block) == BlockLayout::Fuel;
    if (fuel) {
        r.unlock = protection::unlock(link, clock, log, protection::UnlockKind::Settings, in.password);
        if (r.unlock.failed()) return r;
    }
    if (in.image)
        r.cardFormatChanged = shownCardFormat(cardsOf(*in.image).cardFormat) !=
                              shownCardFormat(cardsOf(in.block).cardFormat);

    clock.sleepFor(20ms);
    AddressScope scope(link);
    r.blockSent = true;
    const link::Exchange sent = writeBlock(link, log, in.block, in.pcSpeedIndex);
    r.written = sent.ok();

    const std::uint8_t newAddress = portOf(in.block).address;
    r.addressChanged = newAddress != in.deviceAddress;
    // The device listens at its new address from the moment it took the block: the rest
    // of this save follows it there, or the device would be left unlocked.
    if (r.written && r.addressChanged) link.setAddress(newAddress);
    bool deviceLost = false;
    if (!sent.answered() && r.addressChanged) {
        const auto at = findMovedDevice(link, clock, log, newAddress, in.deviceAddress);
        deviceLost = !at;
        // Still at the old address: the block did not arrive, nothing moved.
        if (at == in.deviceAddress) r.addressChanged = false;
    }

    if (in.userString) {
        protection::PasswordContext password = in.password;
        password.currentPassword = r.unlock.currentPassword;
        const auto idWrite =
            config::writeUserStringWithConfiguration(link, clock, log, *in.userString, password);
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

    if (r.unlock.mustRestore()) {
        protection::restoreProtection(link, clock);
        // Nobody answered: lock it wherever it may be listening.
        if (deviceLost) {
            link.setAddress(newAddress);
            protection::restoreProtection(link, clock);
        }
    }
    if (fuel && in.setClockAfter)
        r.clockSet = setDeviceClock(link, clock, log, {in.deviceConnected, in.pcSpeedIndex});
    return r;
}

}  // namespace zr::config
