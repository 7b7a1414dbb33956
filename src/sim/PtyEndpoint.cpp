#include "sim/PtyEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/link/LoaderConstants.h"
#include "core/link/ModbusFrame.h"
#include "sim/FrameAssembler.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

// Bytes that stop arriving for this long end a partial frame.
constexpr int kGapMs = 20;

int baudOf(speed_t s) {
    switch (s) {
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        default: return 0;
    }
}

void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 50);
        } else {
            return;
        }
    }
}

// Two transmitters that answer one request at once: both start with the same address
// byte, then drift apart by a few bit times, and the line carries the dominant level of
// either (a 0 bit wins). Whatever the mix gives, the result never passes the frame check,
// so the master can only take it for a spoilt answer.
std::vector<std::uint8_t> collide(const std::vector<std::vector<std::uint8_t>>& answers) {
    std::vector<std::uint8_t> line = answers.front();
    for (std::size_t k = 1; k < answers.size(); ++k) {
        const auto& other = answers[k];
        if (other.size() > line.size()) line.resize(other.size(), 0xFF);
        for (std::size_t i = 0; i < other.size(); ++i) {
            const std::uint8_t b = other[i];
            const auto skewed = static_cast<std::uint8_t>(i == 0 ? b : (b << 3) | (b >> 5));
            line[i] &= skewed;
        }
    }
    const auto check = link::validateAnswer(line, line[0]);
    if (check.ok() || check.error == link::LinkError::ExceptionAnswer) line.back() ^= 0x5A;
    return line;
}

}  // namespace

PtyEndpoint::PtyEndpoint(VirtualDevice& device, Options options)
    : PtyEndpoint(std::vector<VirtualDevice*>{&device}, std::move(options)) {}

PtyEndpoint::PtyEndpoint(std::vector<VirtualDevice*> devices, Options options)
    : devices_(std::move(devices)), options_(std::move(options)) {
    if (devices_.empty() || devices_.size() > kMaxDevices)
        throw std::invalid_argument("a line holds 1 to 32 devices");
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    slavePath_ = name;
    slaveKeeper_ = slave;
    // Raw from the start, so nothing is echoed or translated before the program opens it.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slaveKeeper_, F_SETFD, FD_CLOEXEC);
    if (pipe(wake_) != 0) throw std::system_error(errno, std::generic_category(), "pipe");

    if (!options_.linkPath.empty()) {
        struct stat st {};
        if (lstat(options_.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(options_.linkPath.c_str());
        if (symlink(slavePath_.c_str(), options_.linkPath.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "symlink " + options_.linkPath);
    }
    thread_ = std::thread([this] { serve(); });
}

PtyEndpoint::~PtyEndpoint() {
    const char stop = 1;
    if (::write(wake_[1], &stop, 1) < 0) {
        // The thread still ends when the pipe closes below.
    }
    if (thread_.joinable()) thread_.join();
    if (!options_.linkPath.empty()) {
        char target[256] = {};
        const ssize_t n = readlink(options_.linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && slavePath_ == std::string(target, static_cast<std::size_t>(n)))
            unlink(options_.linkPath.c_str());
    }
    for (int fd : {master_, slaveKeeper_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

platform::LineSettings PtyEndpoint::observedLine() const {
    termios tio{};
    platform::LineSettings line;
    if (tcgetattr(master_, &tio) != 0) return line;
    line.baud = baudOf(cfgetospeed(&tio));
    if (tio.c_cflag & PARODD)
        line.format = platform::FrameFormat::O1;
    else if (tio.c_cflag & CSTOPB)
        line.format = platform::FrameFormat::N2;
    else
        line.format = platform::FrameFormat::N1;
    return line;
}

bool PtyEndpoint::sameLine(const platform::LineSettings& a, const platform::LineSettings& b) {
    auto fold = [](platform::FrameFormat f) {
        return f == platform::FrameFormat::E1 ? platform::FrameFormat::N1 : f;
    };
    return a.baud == b.baud && fold(a.format) == fold(b.format);
}

bool PtyEndpoint::hears(const VirtualDevice& device, const platform::LineSettings& line) {
    if (sameLine(line, device.lineSettings())) return true;
    // Stuck in its loader, the device also listens where the faulty-controller search
    // looks for it, so that it can be found and flashed whatever its application used.
    const platform::LineSettings loader{platform::speedFromIndex(link::kLoaderSearchSpeedIndex),
                                        platform::formatFromIndex(link::kLoaderSearchFormatIndex)};
    return device.inLoader() && sameLine(line, loader);
}

void PtyEndpoint::serve() {
    FrameAssembler assembler;
    std::vector<std::uint8_t> chunk(4096);
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int r = poll(fds, 2, assembler.empty() ? -1 : kGapMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (fds[1].revents & (POLLIN | POLLHUP))) return;
        if (r == 0) {
            assembler.reset();
            continue;
        }
        if (!(fds[0].revents & POLLIN)) {
            // No reader on the other side for a moment; wait rather than spin.
            poll(nullptr, 0, kGapMs);
            continue;
        }
        const ssize_t n = ::read(master_, chunk.data(), chunk.size());
        if (n <= 0) continue;
        assembler.push(std::span(chunk.data(), static_cast<std::size_t>(n)));
        while (auto frame = assembler.next()) {
            const platform::LineSettings heard = observedLine();
            std::vector<std::vector<std::uint8_t>> answers;
            int latencyMs = -1;
            int bits = 0;
            for (VirtualDevice* device : devices_) {
                const platform::LineSettings own = device->lineSettings();
                if (!hears(*device, heard)) continue;  // garbage at the wrong speed
                std::atomic<int>& hangUp = device->faults().hangUpAfter;
                if (hangUp == 0) {
                    // Both ends of the pty go, as with an adapter pulled out: the program's
                    // port then fails every read and write. Marked first: the program sees
                    // the port go at the close and may ask at once.
                    hungUp_ = true;
                    ::close(master_);
                    ::close(slaveKeeper_);
                    master_ = slaveKeeper_ = -1;
                    return;
                }
                auto answer = device->handleFrame(*frame);
                if (!answer) continue;
                if (const int left = hangUp.load(); left > 0) hangUp = left - 1;
                // Mixed answers start with the quickest device.
                const int ownLatency = device->latencyMs();
                latencyMs = latencyMs < 0 ? ownLatency : std::min(latencyMs, ownLatency);
                // A stuck loader heard at the search's settings answers at those.
                bits = (sameLine(heard, own) ? own : heard).bitsPerCharacter();
                answers.push_back(std::move(*answer));
            }
            if (answers.empty()) continue;
            const std::vector<std::uint8_t> sent = answers.size() == 1 ? answers.front() : collide(answers);
            auto wait = std::chrono::microseconds(std::chrono::milliseconds(latencyMs));
            if (options_.wireTime && heard.baud > 0)
                wait += std::chrono::microseconds(static_cast<long long>(frame->size() + sent.size()) *
                                                  bits * 1000000 / heard.baud);
            if (wait.count() > 0) std::this_thread::sleep_for(wait);
            writeAll(master_, sent);
        }
    }
}

}  // namespace zr::sim
