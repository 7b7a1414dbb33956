// The Windows side of the serial port: the communications API on a synchronous handle.
// An answer is taken in two ways: bytes that already wait in the driver's input queue
// (ClearCommError gives their count) are read at once; when nothing waits, one ReadFile
// for the rest of the answer blocks in the driver with a total time-out of the time that
// is left, so the thread sleeps while the line is quiet and wakes when the last byte is in.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "core/platform/SerialPort.h"
#include "core/platform/WideText.h"

namespace zr::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The line's standing time-outs: reads end 5 ms after the last byte or 100 ms plus 1 ms a
// byte after they start; writes may take 50 ms plus 50 ms a byte.
constexpr COMMTIMEOUTS kLineTimeouts{5, 1, 100, 50, 50};
// The driver's input and output queues.
constexpr DWORD kQueueSize = 2000;

HANDLE native(void* handle) {
    return static_cast<HANDLE>(handle);
}

OpenError classify(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return OpenError::NotFound;
        // A port that another program holds answers "access denied".
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return OpenError::Busy;
        default:
            return OpenError::Other;
    }
}

// "COM3" becomes "\\.\COM3", the name that reaches COM10 and above as well.
std::string devicePath(const std::string& name) {
    return name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
}

BYTE parityCode(Parity parity) {
    switch (parity) {
        case Parity::Odd:
            return ODDPARITY;
        case Parity::Even:
            return EVENPARITY;
        default:
            return NOPARITY;
    }
}

// Bytes waiting in the driver's input queue; reading the count also clears the line's
// error flags (a framing or parity error of an earlier answer).
DWORD waitingBytes(HANDLE h) {
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(h, &errors, &status) ? status.cbInQue : 0;
}

// Reads up to `count` bytes under the time-outs in force; 0 on failure.
DWORD readSome(HANDLE h, std::uint8_t* into, DWORD count) {
    DWORD n = 0;
    return ReadFile(h, into, count, &n, nullptr) ? n : 0;
}

}  // namespace

SerialPort::~SerialPort() {
    close();
}

OpenError SerialPort::open(const std::string& path, const LineSettings& settings) {
    close();
    // Exclusive, existing ports only, synchronous input and output.
    HANDLE h = CreateFileW(widen(devicePath(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return classify(GetLastError());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {  // a file or another device, not a communications port
        CloseHandle(h);
        return OpenError::NotASerialPort;
    }
    handle_ = h;
    path_ = path;
    apply(settings);
    return OpenError::None;
}

void SerialPort::close() {
    if (handle_) CloseHandle(native(handle_));
    handle_ = nullptr;
    path_.clear();
}

bool SerialPort::stillThere() const {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    return handle_ && GetCommState(native(handle_), &dcb);
}

bool SerialPort::isOpen() const {
    return handle_ != nullptr;
}

bool SerialPort::apply(const LineSettings& settings) {
    if (!handle_) return false;
    HANDLE h = native(handle_);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) return false;
    // Parity checking, XON/XOFF and the error character keep what the port had.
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
    dcb.Parity = parityCode(settings.parity());
    dcb.StopBits = settings.stopBits() == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (!SetCommState(h, &dcb)) return false;
    settings_ = settings;
    COMMTIMEOUTS timeouts = kLineTimeouts;
    if (!SetCommTimeouts(h, &timeouts)) return false;
    SetupComm(h, kQueueSize, kQueueSize);
    PurgeComm(h, PURGE_RXCLEAR);
    PurgeComm(h, PURGE_TXCLEAR);
    SetCommMask(h, EV_RXCHAR);
    return true;
}

void SerialPort::purge() {
    if (!handle_) return;
    PurgeComm(native(handle_), PURGE_RXCLEAR);
    PurgeComm(native(handle_), PURGE_TXCLEAR);
}

bool SerialPort::write(std::span<const std::uint8_t> bytes) {
    if (!handle_) return false;
    DWORD written = 0;
    if (!WriteFile(native(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr))
        return false;
    return written == bytes.size();
}

std::size_t SerialPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    if (!handle_) return 0;
    HANDLE h = native(handle_);
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const auto wanted = static_cast<DWORD>(buffer.size() - got);
        if (const DWORD waiting = waitingBytes(h); waiting > 0) {
            const DWORD n = readSome(h, buffer.data() + got, std::min(waiting, wanted));
            if (n == 0) break;
            got += n;
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A total time-out of 0 would mean "wait for ever".
        if (left <= 0) break;
        COMMTIMEOUTS wait = kLineTimeouts;
        wait.ReadIntervalTimeout = 0;
        wait.ReadTotalTimeoutMultiplier = 0;
        wait.ReadTotalTimeoutConstant = static_cast<DWORD>(std::min<long long>(left, MAXDWORD - 1));
        if (!SetCommTimeouts(h, &wait)) break;
        const DWORD n = readSome(h, buffer.data() + got, wanted);
        got += n;
        if (n == 0) break;
    }
    return got;
}

}  // namespace zr::platform
