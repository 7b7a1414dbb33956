#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "core/link/LinkError.h"
#include "core/link/ModbusFrame.h"
#include "core/platform/Transport.h"

namespace zr::link {

using std::chrono::milliseconds;

// What one exchange brought back.
struct Exchange {
    LinkError error = LinkError::NoPort;
    std::uint8_t exceptionCode = 0;
    std::size_t received = 0;  // bytes that arrived
    Bytes data;                // function 3: the data bytes as they travelled

    bool ok() const { return error == LinkError::Ok; }
    // Something arrived, whether or not it was valid.
    bool answered() const { return !isSilence(error); }
};

// The master end of the Modbus RTU line: one request, one answer, at the device address
// that every request carries. Holds no port of its own: it talks through a Transport.
class ModbusLink {
  public:
    explicit ModbusLink(platform::Transport& transport) : transport_(transport) {}

    void setAddress(std::uint8_t address) { address_ = address; }
    std::uint8_t address() const { return address_; }

    platform::Transport& transport() { return transport_; }

    // Purge, send, then collect up to `expected` bytes until they are in or the time-out
    // passes. Error is NoPort, WriteFailed or NoAnswer when nothing was taken, Ok otherwise
    // (the caller validates); `answer` holds exactly the bytes that arrived.
    LinkError transact(std::span<const std::uint8_t> request, std::size_t expected,
                       milliseconds timeout, Bytes& answer);

    // Function 3. The answer must validate and carry exactly 2 x count data bytes
    // (WrongLength otherwise), so `data` always holds what was asked for.
    Exchange readRegisters(std::uint16_t reg, std::uint16_t count, milliseconds timeout);
    // Function 3 that also insists that nothing followed the answer (WrongLength otherwise).
    Exchange readExact(std::uint16_t reg, std::uint16_t count, milliseconds timeout);
    // Function 16 with `data` in wire order (an even number of bytes).
    Exchange writeRegisters(std::uint16_t reg, std::span<const std::uint8_t> data,
                            milliseconds timeout);

    // One register, swapped to a host value; only a 7-byte answer counts.
    Exchange readOne(std::uint16_t reg, milliseconds timeout, std::uint16_t& value);
    // One register, high byte first.
    Exchange writeOne(std::uint16_t reg, std::uint16_t value, milliseconds timeout);

  private:
    Exchange exchange(const Bytes& request, std::size_t expected, milliseconds timeout,
                      std::optional<std::uint16_t> readCount);

    platform::Transport& transport_;
    std::uint8_t address_ = 0xF0;
};

}  // namespace zr::link
