// The Windows side of the serial port: the communications API with overlapped-free
// synchronous handles. The read waits in ReadFile with total time-outs sized to the
// remaining time, so no processor time is spent while the line is quiet.
#include "core/platform/SerialPort.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>

namespace zr::platform {

namespace {
OpenError classify(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return OpenError::NotFound;
        case ERROR_ACCESS_DENIED: return OpenError::Busy;  // another program holds the port
        default: return OpenError::Other;
    }
}
}  // namespace

SerialPort::~SerialPort() { close(); }

OpenError SerialPort::open(const std::string& path, const LineSettings& settings) {
    close();
    const std::string device = path.rfind("\\\\.\\", 0) == 0 ? path : "\\\\.\\" + path;
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return classify(GetLastError());
    handle_ = h;
    path_ = path;
    SetupComm(h, 2000, 2000);
    apply(settings);
    return OpenError::None;
}

void SerialPort::close() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    path_.clear();
}

bool SerialPort::isOpen() const { return handle_ != nullptr; }

bool SerialPort::apply(const LineSettings& settings) {
    if (!handle_) return false;
    HANDLE h = static_cast<HANDLE>(handle_);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) return false;
    dcb.BaudRate = static_cast<DWORD>(settings.baud);
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = settings.parity() == Parity::Odd    ? ODDPARITY
                 : settings.parity() == Parity::Even ? EVENPARITY
                                                     : NOPARITY;
    dcb.StopBits = settings.stopBits() == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (!SetCommState(h, &dcb)) return false;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = 5;
    t.ReadTotalTimeoutMultiplier = 1;
    t.ReadTotalTimeoutConstant = 100;
    t.WriteTotalTimeoutMultiplier = 50;
    t.WriteTotalTimeoutConstant = 50;
    if (!SetCommTimeouts(h, &t)) return false;
    PurgeComm(h, PURGE_RXCLEAR);
    PurgeComm(h, PURGE_TXCLEAR);
    SetCommMask(h, EV_RXCHAR);
    settings_ = settings;
    return true;
}

void SerialPort::purge() {
    if (!handle_) return;
    PurgeComm(static_cast<HANDLE>(handle_), PURGE_RXCLEAR);
    PurgeComm(static_cast<HANDLE>(handle_), PURGE_TXCLEAR);
}

bool SerialPort::write(std::span<const std::uint8_t> bytes) {
    if (!handle_) return false;
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr))
        return false;
    return written == bytes.size();
}

std::size_t SerialPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    if (!handle_) return 0;
    HANDLE h = static_cast<HANDLE>(handle_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = 0;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = static_cast<DWORD>(left.count());
        t.WriteTotalTimeoutMultiplier = 50;
        t.WriteTotalTimeoutConstant = 50;
        SetCommTimeouts(h, &t);
        DWORD n = 0;
        if (!ReadFile(h, buffer.data() + got, static_cast<DWORD>(buffer.size() - got), &n, nullptr))
            break;
        got += n;
        if (n == 0) break;
    }
    return got;
}

}  // namespace zr::platform
#endif
