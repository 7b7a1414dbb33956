#include "core/platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace zr::platform {

namespace {

using Clock = std::chrono::steady_clock;

speed_t speedConstant(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B19200;
    }
}

// Milliseconds left until the deadline, rounded up so that poll() never wakes early.
timespec remaining(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return {0, 0};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// Waits until fd is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        timespec ts = remaining(deadline);
        const int r = ppoll(&p, 1, &ts, nullptr);
        if (r > 0) return (p.revents & events) != 0 || (p.revents & (POLLHUP | POLLERR)) == 0;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// USB adapters keep received bytes for their driver's latency timer (16 ms on the common
// ones) before the PC sees them, which every answer would wait out on top of its bytes.
// Low latency makes the FTDI driver's timer 1 ms. A pty or a driver that does not know the
// request refuses it, and nothing changes; nothing is put back at the close, the setting
// belongs to the port as it is open.
void askForLowLatency(int fd) {
#ifdef __linux__
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY)) return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
#else
    (void)fd;
#endif
}

OpenError classify(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV: return OpenError::NotFound;
        case EACCES:
        case EPERM: return OpenError::PermissionDenied;
        case EBUSY: return OpenError::Busy;
        case ENOTTY: return OpenError::NotASerialPort;
        default: return OpenError::Other;
    }
}

}  // namespace

SerialPort::~SerialPort() { close(); }

OpenError SerialPort::open(const std::string& path, const LineSettings& settings) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return classify(errno);
    if (!isatty(fd)) {
        ::close(fd);
        return OpenError::NotASerialPort;
    }
    // One program at a time on the line: a second opener gets EBUSY.
    if (ioctl(fd, TIOCEXCL) != 0 && errno == EBUSY) {
        ::close(fd);
        return OpenError::Busy;
    }
    fd_ = fd;
    path_ = path;
    askForLowLatency(fd);
    apply(settings);
    return OpenError::None;
}

void SerialPort::close() {
    if (fd_ >= 0) {
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

bool SerialPort::isOpen() const { return fd_ >= 0; }

bool SerialPort::stillThere() const {
    termios tio{};
    return fd_ >= 0 && tcgetattr(fd_, &tio) == 0;
}

bool SerialPort::apply(const LineSettings& settings) {
    if (fd_ < 0) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    // Binary line: no echo, no line editing, no translation, no software or hardware
    // flow control, modem lines ignored.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    switch (settings.parity()) {
        case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
        case Parity::Even: tio.c_cflag |= PARENB; break;
        case Parity::None: break;
    }
    if (settings.stopBits() == 2) tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedConstant(settings.baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    settings_ = settings;
    tcflush(fd_, TCIFLUSH);
    tcflush(fd_, TCOFLUSH);
    return true;
}

void SerialPort::purge() {
    if (fd_ < 0) return;
    tcflush(fd_, TCIFLUSH);
    tcflush(fd_, TCOFLUSH);
}

bool SerialPort::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    // The same budget the line's write time-out allows: 50 ms plus 50 ms per byte.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(50 + 50 * static_cast<long>(bytes.size()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        if (!waitFor(fd_, POLLOUT, deadline)) return false;
    }
    return true;
}

std::size_t SerialPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    if (fd_ < 0) return 0;
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    bool woken = false;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            woken = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // An error other than "nothing yet", or end of file right after poll() said the
        // line was readable: the adapter went away, and waiting longer would only spin.
        if ((n < 0 && errno != EAGAIN) || (n == 0 && woken)) break;
        if (!waitFor(fd_, POLLIN, deadline)) break;
        woken = true;
    }
    return got;
}

}  // namespace zr::platform
