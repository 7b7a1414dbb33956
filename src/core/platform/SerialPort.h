#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/platform/LineSettings.h"
#include "core/platform/Transport.h"

namespace zr::platform {

enum class OpenError {
    None,
    NotFound,
    PermissionDenied,
    Busy,
    NotASerialPort,
    Other,
    // Network ports:
    BadAddress,        // the name is no valid network address
    Unreachable,       // no connection: the host is unknown, or nothing listens there
    ServerClosed,      // the server closed the connection at once (its port is in use)
    NoComPortControl,  // the server does not take COM port control (RFC 2217)
    LineRefused,       // the server did not confirm the line settings
};

// The one open serial port: termios and poll() on POSIX, the communications API on
// Windows. Waiting for an answer blocks in the system call with the remaining time,
// so the answer is taken the moment its last byte is in and no processor time is
// spent while waiting.
class SerialPort final : public Transport {
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes any open port, then opens `path` exclusively with the given line settings.
    OpenError open(const std::string& path, const LineSettings& settings);
    void close();
    // Speed and frame format of the open port; false when the driver refused them
    // (the port then keeps what it had).
    bool apply(const LineSettings& settings);

    // The port is open and its driver still answers (false once a USB adapter was pulled
    // out under it).
    bool stillThere() const;
    const std::string& path() const { return path_; }
    const LineSettings& settings() const { return settings_; }

    bool isOpen() const override;
    void purge() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    std::chrono::microseconds sendTime(std::size_t bytes) const override {
        return settings_.wireTime(bytes);
    }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::string path_;
    LineSettings settings_;
};

}  // namespace zr::platform
