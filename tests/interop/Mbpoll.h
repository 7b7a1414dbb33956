#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zr::test {

// The line as mbpoll is told it. Its slave addresses run 1..247; its parity defaults to
// even, so it is always given.
struct MbpollLine {
    int address = 1;
    int baud = 19200;
    const char* parity = "none";  // none, even, odd
    int stopBits = 1;
    const char* timeout = "1";  // seconds
};

struct MbpollResult {
    int exitCode = -1;
    std::map<int, std::uint16_t> registers;  // register number -> value, as mbpoll printed them
    std::string out;
    std::string err;  // mbpoll's error messages ("... failed: Illegal data address")
};

// mbpoll as a Modbus RTU master on `port`: one poll of holding registers, shown in hex.
// Register numbers are the ones on the wire (mbpoll is run with -0; its own default counts
// from 1).
class Mbpoll {
  public:
    Mbpoll(std::string program, std::string port)
        : program_(std::move(program)), port_(std::move(port)) {}

    MbpollResult read(const MbpollLine& line, int reg, int count) const;
    // Two values or more: mbpoll writes a single value with function 6, which our devices
    // do not take.
    MbpollResult write(const MbpollLine& line, int reg,
                       const std::vector<std::uint16_t>& values) const;

  private:
    MbpollResult run(const MbpollLine& line, int reg, std::vector<std::string> extra) const;

    std::string program_;
    std::string port_;
};

}  // namespace zr::test
