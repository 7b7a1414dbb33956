#include "LibmodbusSlave.h"

#include <modbus.h>

#include <cerrno>

namespace zr::test {

namespace {

// How long one wait for a request lasts before the thread looks whether it is to stop.
constexpr std::uint32_t kWakeMicroseconds = 50000;

char parityLetter(platform::Parity parity) {
    switch (parity) {
        case platform::Parity::Odd:
            return 'O';
        case platform::Parity::Even:
            return 'E';
        case platform::Parity::None:
            break;
    }
    return 'N';
}

}  // namespace

LibmodbusSlave::LibmodbusSlave(const std::string& path, const platform::LineSettings& line,
                               std::uint8_t address, std::uint16_t first, std::uint16_t count)
    : first_(first) {
    context_ =
        modbus_new_rtu(path.c_str(), line.baud, parityLetter(line.parity()), 8, line.stopBits());
    if (!context_) {
        error_ = std::string("modbus_new_rtu: ") + modbus_strerror(errno);
        return;
    }
    if (modbus_set_slave(context_, address) != 0) {
        error_ = std::string("modbus_set_slave: ") + modbus_strerror(errno);
        return;
    }
    mapping_ = modbus_mapping_new_start_address(0, 0, 0, 0, first, count, 0, 0);
    if (!mapping_) {
        error_ = std::string("modbus_mapping_new: ") + modbus_strerror(errno);
        return;
    }
    if (modbus_connect(context_) != 0) {
        error_ = "modbus_connect " + path + ": " + modbus_strerror(errno);
        return;
    }
    modbus_set_indication_timeout(context_, 0, kWakeMicroseconds);
    // After a request for another slave libmodbus waits this long for that slave's answer.
    modbus_set_response_timeout(context_, 0, kWakeMicroseconds);
    thread_ = std::thread([this] { serve(); });
}

LibmodbusSlave::~LibmodbusSlave() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (mapping_) modbus_mapping_free(mapping_);
    if (context_) {
        modbus_close(context_);
        modbus_free(context_);
    }
}

void LibmodbusSlave::serve() {
    std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop_) {
        // 0: a request for another slave, which libmodbus leaves unanswered.
        const int length = modbus_receive(context_, request);
        if (length > 0) {
            std::lock_guard lock(mutex_);
            modbus_reply(context_, request, length, mapping_);
            continue;
        }
        // A quiet line or a broken request: wait for the next one. Anything else means the
        // line itself is gone, and waiting on it would only spin.
        if (length < 0 && errno != ETIMEDOUT && errno < MODBUS_ENOBASE) {
            std::lock_guard lock(mutex_);
            error_ = std::string("modbus_receive: ") + modbus_strerror(errno);
            return;
        }
    }
}

std::string LibmodbusSlave::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void LibmodbusSlave::setRegisters(std::uint16_t reg, std::span<const std::uint16_t> values) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < values.size(); ++i)
        mapping_->tab_registers[reg - first_ + i] = values[i];
}

std::vector<std::uint16_t> LibmodbusSlave::registers(std::uint16_t reg, std::uint16_t count) const {
    std::lock_guard lock(mutex_);
    const std::uint16_t* table = mapping_->tab_registers + (reg - first_);
    return std::vector<std::uint16_t>(table, table + count);
}

}  // namespace zr::test
