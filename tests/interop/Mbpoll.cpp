/*
 * Builds the command line of an outside Modbus master, runs it once and picks the register values
 * out of the text it prints. Reads and writes go through the same helper, which puts the line
 * settings and first register ahead of the arguments each supplies. The raw output and error text
 * travel with the parsed values, so a caller can tell why a poll brought none.
 */
#include "Mbpoll.h"

#include <cstdio>
#include <regex>
#include <sstream>

#include "support/RunProgram.h"

namespace zr::test {

namespace {

// The lines that carry values, "[18]: 	0x0535"; headers and banners around them vary
// between versions and are ignored.
std::map<int, std::uint16_t> parseRegisters(const std::string& out) {
    // The whole line must match, and four hex digits end at 0xFFFF, so the narrowing cast below
    // loses nothing.
    static const std::regex valueLine(R"(^\s*\[(\d+)\]:\s*0x([0-9A-Fa-f]{1,4})\s*$)");
    std::map<int, std::uint16_t> registers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, valueLine))
            registers[std::stoi(m[1])] = static_cast<std::uint16_t>(std::stoul(m[2], nullptr, 16));
    }
    return registers;
}

}  // namespace

MbpollResult Mbpoll::run(const MbpollLine& line, int reg, std::vector<std::string> extra) const {
    std::vector<std::string> args{"-m",
                                  "rtu",
                                  "-a",
                                  std::to_string(line.address),
                                  "-b",
                                  std::to_string(line.baud),
                                  "-P",
                                  line.parity,
                                  "-s",
                                  std::to_string(line.stopBits),
                                  "-o",
                                  line.timeout,
                                  "-t",
                                  "4:hex",
                                  "-0",
                                  "-r",
                                  std::to_string(reg)};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramResult r = runProgram(program_, args);
    return {r.exitCode, parseRegisters(r.out), r.out, r.err};
}

MbpollResult Mbpoll::read(const MbpollLine& line, int reg, int count) const {
    // Without -1 mbpoll goes on polling until it is interrupted, and the run would not end by
    // itself.
    return run(line, reg, {"-c", std::to_string(count), "-1", port_});
}

MbpollResult Mbpoll::write(const MbpollLine& line, int reg,
                           const std::vector<std::uint16_t>& values) const {
    // The port goes first: mbpoll takes its first free argument as the device and the ones after
    // it as values to write.
    std::vector<std::string> extra{port_};
    for (const auto v : values) {
        // Six characters and the closing zero, as in "0x0A25", fit the eight bytes.
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", v);
        extra.emplace_back(text);
    }
    return run(line, reg, extra);
}

}  // namespace zr::test
