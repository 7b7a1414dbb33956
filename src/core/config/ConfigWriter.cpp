#include "core/config/ConfigWriter.h"

#include <cstdio>
#include <initializer_list>

#include "core/app/Language.h"
#include "core/config/ConfigDifferences.h"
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

// Logs a failed write; a write the device answered is logged once it has been checked.
link::Exchange writeBlock(link::ModbusLink& link, app::Log& log, const DeviceConfig& block,
                          int speedIndex) {
    log.info(tr2("Запись конфигурации", "Write configuration"));
    const link::Exchange ex =
        link.writeRegisters(kRegConfig, encodeConfig(block), link::writeTimeout(speedIndex));
    if (ex.ok()) return ex;
    if (ex.answered())
        log.error(tr2("Конфигурация - ошибка в ответе", "Configuration: response error"));
    else
        log.error(tr2("Конфигурация - ошибка в отправке", "Configuration: send error"));
    return ex;
}

// A device may answer a write and keep some fields as they were (a bit its block does not
// have, a value it refuses): the block is read back and every field it holds otherwise
// than written is named, in place of the success line. It is read at `addresses` in turn
// (a device that kept its old address answers there) and the link stays at the address
// that answered, or at the first one.
bool checkWrittenBlock(link::ModbusLink& link, app::Log& log, const DeviceConfig& block,
                       int speedIndex, std::initializer_list<std::uint8_t> addresses,
                       SaveConfigResult& r) {
    const auto registers = static_cast<std::uint16_t>(encodeConfig(block).size() / 2);
    for (const std::uint8_t address : addresses) {
        link.setAddress(address);
        const link::Exchange ex =
            link.readRegisters(kRegConfig, registers, link::readTimeout(speedIndex));
        if (ex.ok()) {
            r.readBack = decodeConfig(layoutOf(block), ex.data);
            break;
        }
    }
    if (!r.readBack) {
        link.setAddress(*addresses.begin());
        log.error(tr2("Конфигурация - не считана для проверки записи",
                      "Configuration: not read back to check the write"));
        return false;
    }
    r.notTaken = differingFields(block, *r.readBack);
    if (r.notTaken.empty()) {
        log.info(tr2("Конфигурация записана", "Configuration written"));
        return true;
    }
    for (const std::string& line : notTakenLines(r.notTaken)) log.error(line);
    return false;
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

    const std::uint8_t newAddress = portOf(in.block).address;
    r.addressChanged = newAddress != in.deviceAddress;
    // The device listens at its new address from the moment it took the block: the rest
    // of this save follows it there, or the device would be left unlocked.
    if (sent.ok() && r.addressChanged) {
        r.written = checkWrittenBlock(link, log, in.block, in.pcSpeedIndex,
                                      {newAddress, in.deviceAddress}, r);
        // It answered at its old address: it kept it, and nothing moved.
        if (link.address() == in.deviceAddress) r.addressChanged = false;
    } else if (sent.ok()) {
        r.written =
            checkWrittenBlock(link, log, in.block, in.pcSpeedIndex, {in.deviceAddress}, r);
    }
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
        r.userStringWritten = idWrite.written;
    }
    // A speed the device did not take changes nothing.
    r.speedChanged = portOf(r.readBack ? *r.readBack : in.block).speed != in.pcSpeedIndex;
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
