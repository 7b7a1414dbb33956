#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/LineSettings.h"

struct _modbus;
struct _modbus_mapping_t;

namespace zr::test {

// A Modbus RTU slave that is not ours: libmodbus answering from a table of holding
// registers on a serial line, in a thread of its own.
class LibmodbusSlave {
  public:
    // Holding registers first..first+count-1, all zero, answered at `address`.
    LibmodbusSlave(const std::string& path, const platform::LineSettings& line,
                   std::uint8_t address, std::uint16_t first, std::uint16_t count);
    ~LibmodbusSlave();
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    // Why the slave does not serve (empty while it does).
    std::string error() const;

    void setRegisters(std::uint16_t reg, std::span<const std::uint16_t> values);
    std::vector<std::uint16_t> registers(std::uint16_t reg, std::uint16_t count) const;

  private:
    void serve();

    _modbus* context_ = nullptr;
    _modbus_mapping_t* mapping_ = nullptr;
    std::uint16_t first_ = 0;
    mutable std::mutex mutex_;  // the register table and error_
    std::string error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zr::test
