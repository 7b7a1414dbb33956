#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/LineSettings.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace zr::test {

// Debian's ser2net in front of a pseudo-terminal, as a serial device server stands in
// front of an RS-485 line: one Telnet accepter with COM port control (RFC 2217) and one
// raw TCP accepter, each on a free loopback port, written into a configuration of its
// own in a temporary folder. ser2net runs in the foreground as a child of the test; it
// can be killed (as a crash) and started again on the same ports.
class Ser2net {
  public:
    struct Options {
        platform::LineSettings rawLine{19200,
                                       platform::FrameFormat::N1};  // the raw accepter's line
        // ser2net holds what the line sends for up to two characters' time (at least
        // 1 ms) before passing it on; off, it passes bytes on as they come.
        bool charDelay = true;
    };

    // The path of the installed ser2net, or nullopt when it is not installed.
    static std::optional<std::string> program();

    explicit Ser2net(const std::string& devicePath) : Ser2net(devicePath, Options{}) {}
    Ser2net(const std::string& devicePath, const Options& options);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Starts ser2net (again) and waits until both accepters listen; false when they do
    // not within a few seconds (what ser2net said is in output()).
    bool start();
    // Ends it at once with SIGKILL, as a crash would; connections drop.
    void kill();
    bool running() const { return process_ != nullptr; }
    std::string output() const;

    int rfc2217Port() const { return rfc2217Port_; }
    int rawPort() const { return rawPort_; }
    std::string rfc2217Address() const;
    // With `withLine`, the address says what the raw accepter's line is set to.
    std::string rawAddress(bool withLine = false) const;
    const std::string& configFile() const { return config_; }

  private:
    bool listening(int port) const;

    Options options_;
    TempDir dir_;
    std::string config_;
    int rfc2217Port_ = 0;
    int rawPort_ = 0;
    std::unique_ptr<ChildProcess> process_;
    std::string lastOutput_;
};

// A free TCP port on the loopback address, as the system hands one out for the asking.
int freeLoopbackPort();

}  // namespace zr::test
