/*
 * Runs ser2net on a serial device and offers it on two loopback ports, one speaking RFC 2217 and
 * one passing raw bytes. The constructor picks the ports, writes the configuration and calls
 * start(), which waits until both ports listen. kill() followed by start() brings the server back
 * on the same ports, because ports and configuration outlive the process. Output from killed runs
 * is kept in front of that of the current one.
 */
#include "support/Ser2net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/RunProgram.h"

namespace zr::test {

namespace {

// ser2net's name for a line: speed, parity letter, data bits, stop bits ("9600o81").
std::string serialParameters(const platform::LineSettings& line) {
    // For example, 9600 baud with even parity and one stop bit gives "9600e81"; the 8 data bits
    // are fixed.
    const char parity = line.parity() == platform::Parity::Odd    ? 'o'
                        : line.parity() == platform::Parity::Even ? 'e'
                                                                  : 'n';
    return std::to_string(line.baud) + parity + "8" + std::to_string(line.stopBits());
}

}  // namespace

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    // Port 0 asks the system for a free port. The socket never listens and is closed before
    // returning, so the number can be used by ser2net; 0 is returned on failure.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

std::optional<std::string> Ser2net::program() {
    if (auto found = findProgram("ser2net")) return found;
    // Debian installs it under sbin, which a user's PATH may lack.
    if (::access("/usr/sbin/ser2net", X_OK) == 0) return std::string("/usr/sbin/ser2net");
    return std::nullopt;
}

Ser2net::Ser2net(const std::string& devicePath, const Options& options) : options_(options) {
    // The first socket is already closed when the second port is drawn, so the same number may
    // come twice; the loop draws again until they differ.
    rfc2217Port_ = freeLoopbackPort();
    rawPort_ = freeLoopbackPort();
    while (rawPort_ == rfc2217Port_) rawPort_ = freeLoopbackPort();
    config_ = dir_.file("ser2net.yaml");
    // "local": a pty has no modem lines to wait for.
    const std::string connector = "serialdev," + devicePath + ",";
    std::string extra;
    // Indented by four spaces to fall under "options:", like kickolduser, in both connections.
    if (!options_.charDelay) extra = "    chardelay: false\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before start() has ser2net read it. An RFC 2217 client can change the line from 19200n81,
    // but a raw client cannot, so that port gets its line from the options.
    std::ofstream(config_) << "%YAML 1.1\n---\n"
                           << "connection: &rfc2217\n"
                           << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217Port_ << "\n"
                           << "  connector: " << connector << "19200n81,local\n"
                           << "  options:\n    kickolduser: true\n"
                           << extra << "connection: &raw\n"
                           << "  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
                           << "  connector: " << connector << serialParameters(options_.rawLine)
                           << ",local\n"
                           << "  options:\n    kickolduser: true\n"
                           << extra;
    start();
}

Ser2net::~Ser2net() {
    if (process_) process_->stop();
}

// Looks in the kernel's socket table instead of connecting, so ser2net sees no client before the
// test's own.
bool Ser2net::listening(int port) const {
    char wanted[32];
    // The table shows ports as four upper-case hexadecimal digits: 8080 is searched as ":1F90 ".
    // The space marks the end of the field and is added to `local` below, because >> strips it.
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket; an established connection on the same port does not
        // count.
        if (state == "0A" && (local + " ").find(wanted) != std::string::npos) return true;
    }
    return false;
}

bool Ser2net::start() {
    // While a process is held, nothing is started or checked again; kill() must come first.
    if (process_) return true;
    const auto path = program();
    if (!path) return false;
    // -n: in the foreground, a child of the test; -c: this configuration only.
    process_ = std::make_unique<ChildProcess>(*path, std::vector<std::string>{"-n", "-c", config_});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (listening(rfc2217Port_) && listening(rawPort_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Ser2net::kill() {
    if (!process_) return;
    // SIGKILL gives ser2net no chance to close its connections in order. stop() then reaps it and
    // joins the reader, so the output is complete before it is copied and the object dropped.
    process_->signal(SIGKILL);
    process_->stop();
    lastOutput_ += process_->output();
    process_.reset();
}

std::string Ser2net::output() const {
    return lastOutput_ + (process_ ? process_->output() : "");
}

std::string Ser2net::rfc2217Address() const {
    return "rfc2217://127.0.0.1:" + std::to_string(rfc2217Port_);
}

std::string Ser2net::rawAddress(bool withLine) const {
    // The query is added only on request: at 9600 baud it begins "?baud=9600&format=". It repeats
    // the line the configuration gave this port.
    std::string address = "tcp://127.0.0.1:" + std::to_string(rawPort_);
    if (withLine)
        address += "?baud=" + std::to_string(options_.rawLine.baud) +
                   "&format=" + platform::frameFormatName(options_.rawLine.format);
    return address;
}

}  // namespace zr::test
