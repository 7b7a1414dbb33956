// zrctl as users run it: a separate process on the simulator's pty.
#include <gtest/gtest.h>

#include "sim/DeviceStatus.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"

namespace zr::cli {
namespace {

using test::runProgram;
using test::SimRig;

// The port and the language come first because zrctl takes its options before the command; rest
// may open with further options such as --addr and then name the command. Fixing the language to
// English keeps the expected messages independent of the locale of the machine that runs the
// tests.
std::vector<std::string> withPort(const SimRig& rig, std::vector<std::string> rest) {
    std::vector<std::string> args{"--port", rig.endpoint->path(), "--lang", "en"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// Types 52, 63 and 72 share one title, 53 and 64 another, and 71 has its own. Each case builds its
// own rig, so no device state passes from one type to the next. The title is searched for as a
// substring, with its line end, because identify prints other keys before it.
TEST(Zrctl, IdentifyPrintsTheTitleOfEveryType) {
    const struct {
        std::uint8_t type;
        const char* title;
    } cases[] = {
        {52, "title=ZR-CardReader Raze (EM)\n"},
        {63, "title=ZR-CardReader Raze (EM)\n"},
        {72, "title=ZR-CardReader Raze (EM)\n"},
        {53, "title=VURE Raze fuelling controller (EM)\n"},
        {64, "title=VURE Raze fuelling controller (EM)\n"},
        {71, "title=RE-Zezoro-D magnetic tag reader\n"},
    };
    for (const auto& c : cases) {
        SimRig rig(test::setupFor(c.type), {.openPort = false});
        const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.title), std::string::npos) << r.out;
    }
}

// The whole output is compared, so the order of the keys, their spelling and the absence of extra
// lines are fixed too. The firmware number is the version without its prefix and dot: "VAZA-2.14"
// gives 214. With capabilities 0x05 the title gains "+ Wiegand", which the plain type 52 setup
// does not show.
TEST(Zrctl, IdentifyPrintsEveryKeyExactly) {
    auto setup = test::setupFor(52, 0x05);
    setup.serial = 8500000;
    setup.version = "VAZA-2.14";
    SimRig rig(setup, {.openPort = false});
    const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "type=52\ncaps=0x05\nserial=??????\nversion=VAZA-2.14\nfirmware=214\n"
              "title=ZR-CardReader Raze (EM) + Wiegand\n");
}

// When nothing answers, the message says what was tried, so that a wrong setting shows.
TEST(Zrctl, SilenceIsReportedWithThePortAddressSpeedAndFormatTried) {
    SimRig rig(test::setupFor(52), {.openPort = false});
    rig.device.faults().silent = true;
    // The tail that both the message and the check share. No address, speed or format is passed in
    // the first run, so it also pins the defaults F0, 19200 and 8N1.
    const std::string tried = "; port " + rig.endpoint->path() + ", address F0, 19200 bit/s, 8N1";
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("No device identified" + tried), std::string::npos) << r.err;
    // The second run changes each setting, so the message must be built from the options and not
    // from the defaults. The address and format are given in lower case and come back as D3 and
    // 8O1. The arguments are spelled out here because withPort would set the language to English.
    r = runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--lang", "ru", "--addr", "d3",
                                   "--baud", "57600", "--format", "8o1", "read", "0012", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Чтение - ошибка в отправке (no answer); порт " + rig.endpoint->path() +
                         ", адрес D3, 57600 бит/с, 8O1"),
              std::string::npos)
        << r.err;
}

// A device that answers the type register with F0 03 00 71 03 00 00: a byte count of 0
// under a valid CRC, padded to the 7 bytes asked for.
TEST(Zrctl, ShortAnswersFailWithoutACrash) {
    // A register holds two bytes, so the answer to a one-register read is address, function,
    // count, two data bytes and two CRC bytes: the 7 bytes asked for. With a count of 0 the CRC
    // still matches, so the count itself has to be checked before data is taken from the answer.
    SimRig rig(test::setupFor(52), {.openPort = false});
    rig.device.faults().shortByteCount = 2;
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    // An exit code of exactly 1 also rules out an end by a signal, and the empty standard output
    // shows that no half-read identity was printed.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("No device identified"), std::string::npos) << r.err;
    r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "0010", "2"}));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Read: packet error"), std::string::npos) << r.err;
}

// Register addresses are hexadecimal with optional leading zeros, so 0032 and 32 name the same
// register. The number of registers written follows from the data: eight hex digits are two
// registers, which is why two are read back.
TEST(Zrctl, ReadAndWriteRegisters) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    auto w = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"write", "0032", "0a2501f0"}));
    EXPECT_EQ(w.exitCode, 0) << w.err;
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "32", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0a2501f0\n");
    // The device does answer here, but with Modbus exception 0x02, illegal data address. That is a
    // failed operation with exit code 1, not a usage error, and the code of the exception is part
    // of the message.
    r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "0100", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Read: response error (exception answer 0x02)"), std::string::npos)
        << r.err;
}

// No port is named in these runs, since the arguments have to be refused before one matters. A
// wrong option value counts even for a command that does not use it, as with --format 7N1 before
// ports. The data "abc" is refused because a register takes four hex digits.
TEST(Zrctl, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad{
        {},
        {"frobnicate"},
        {"--baud", "1234", "identify"},
        {"read", "XYZ", "1"},
        {"write", "32", "abc"},
        {"--format", "7N1", "ports"},
    };
    for (const auto& args : bad) EXPECT_EQ(runProgram(ZR_ZRCTL_PATH, args).exitCode, 2);
}

// "--" ends the options, of zrctl and of every command: what follows is an operand even
// when it starts with "-" or spells an option.
TEST(Zrctl, TheEndOfOptionsMakesTheRestOperands) {
    // The hexadecimal text 5bb920 is 0x5BB920, that is 6011168. After "--" the text --fixed is a
    // card number that cannot be read, so it fails with 1 and not with 2. In the last case "--"
    // comes first, so --lang is taken for the command word and the run is a usage error.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* out;  // the start of standard output, or of standard error on a failure
    } cases[] = {
        {{"card-number", "--format", "0", "--", "-0"}, 0, "number=0\n"},
        {{"card-number", "--", "--fixed"}, 1, "zrctl: \"--fixed\" is not a card number"},
        {{"--lang", "en", "--", "card-number", "5bb920"}, 0, "number=6011168\n"},
        {{"card-number", "5bb920", "--"}, 0, "number=6011168\n"},
        {{"decode", "--family", "reader", "--", "MODBUSOUT=f0,33,2,400,0105;"}, 0, ""},
        {{"card-number", "--", "1", "2"}, 2, ""},
        {{"card-number", "--"}, 2, ""},
        {{"--", "--lang", "en", "card-number", "1"}, 2, ""},
    };
    for (const auto& c : cases) {
        std::string line;
        // Brackets around each argument keep blanks and argument borders visible in a failure
        // message.
        for (const auto& a : c.args) line += "[" + a + "]";
        const auto r = runProgram(ZR_ZRCTL_PATH, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << line << "\n" << r.err;
        // Exit code 1 goes with a message on standard error; for the other codes standard output
        // is looked at.
        const std::string& shown = c.exitCode == 1 ? r.err : r.out;
        EXPECT_TRUE(shown.starts_with(c.out)) << line << "\n" << shown;
    }
    // Whatever the card text reads as, it is the text: no usage error.
    const auto r = runProgram(ZR_ZRCTL_PATH, {"card-number", "--format", "0", "--", "-12"});
    EXPECT_NE(r.exitCode, 2) << r.err;
    EXPECT_TRUE(r.out.starts_with("number=") || r.err.find("\"-12\"") != std::string::npos)
        << r.out << r.err;
}

// Registers, counts, speeds and addresses take digits and nothing else: a sign, a blank
// or trailing text is a usage error before the port is opened, never a number.
TEST(Zrctl, NumbersAreParsedStrictly) {
    // One rig serves the whole table, so that a single look at its request log afterwards covers
    // all these runs. A Modbus read is limited to 125 registers, hence 126 is refused; 12345 has
    // more than four hex digits, and address 100 lies beyond FF.
    SimRig rig(test::setupFor(52), {.openPort = false});
    const std::vector<std::vector<std::string>> bad{
        {"read", "-1", "1"},  // once register FFFF
        {"read", "+10", "2"},
        {"read", " 10", "2"},
        {"read", "10 ", "2"},
        {"read", "0x10", "2"},
        {"read", "12345", "1"},
        {"read", "10", "+2"},
        {"read", "10", " 2"},
        {"read", "10", "2x"},
        {"read", "10", "0"},
        {"read", "10", "126"},
        {"write", "-1", "0000"},
        {"--baud", "19200x", "identify"},
        {"--baud", " 19200", "identify"},
        {"--baud", "+19200", "identify"},
        {"--addr", "-1", "identify"},
        {"--addr", "+F", "identify"},
        {"--addr", " F0", "identify"},
        {"--addr", "F0h", "identify"},
        {"--addr", "100", "identify"},
        {"watch", "--seconds", "+1"},
        {"watch", "--seconds", "1s"},
        // The broadcast address: no device answers it.
        {"--addr", "00", "identify"},
        {"--addr", "0", "read", "12", "1"},
        {"--addr", "00", "config", "read"},
    };
    // withPort adds a valid port and language, so the exit code can only come from the arguments
    // in the table.
    for (const auto& args : bad) {
        const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, args));
        std::string line;
        for (const auto& a : args) line += "[" + a + "]";
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.err;
    }
    // The simulated device keeps the addresses of the requests it receives. An empty list proves
    // that the arguments were refused before anything was sent.
    EXPECT_TRUE(rig.device.requestAddresses().empty());
    // Hexadecimal digits of either case, and without leading zeros, are fine.
    const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"--addr", "f0", "read", "12", "1"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The type register carries the type in its low byte and the capabilities in its high byte:
    // 0x34 is 52, and 0x01 is the capability set of this rig.
    EXPECT_EQ(r.out, "0134\n");
    // The broadcast address is refused for commands that talk to a device; ports does not, so the
    // same option passes there.
    EXPECT_EQ(runProgram(ZR_ZRCTL_PATH, {"--addr", "00", "ports"}).exitCode, 0);
}

// Without --lang the language follows the locale: LC_ALL, then LC_MESSAGES, then LANG.
TEST(Zrctl, LanguageFollowsTheLocale) {
    // The order of precedence shows where the variables disagree: LC_ALL=C gives English although
    // the other two ask for Russian, and a British LC_MESSAGES wins over a Russian LANG.
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"ru_RU.UTF-8", "", "", "порт не найден"},
        {"", "ru_RU.UTF-8", "en_US.UTF-8", "порт не найден"},
        {"", "", "ru_RU.UTF-8", "порт не найден"},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", "no such port"},
        {"", "en_GB.UTF-8", "ru_RU.UTF-8", "no such port"},
        {"", "", "", "no such port"},
    };
    // A port that does not exist makes zrctl fail at once with a translated message, so the
    // language can be seen without a simulator.
    for (const auto& c : cases) {
        const auto r =
            runProgram(ZR_ZRCTL_PATH, {"--port", "/nonexistent/ttyX", "identify"},
                       {"", {{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.expected), std::string::npos)
            << c.all << "/" << c.messages << "/" << c.lang << ": " << r.err;
    }
    // The --lang option wins over LC_ALL, the strongest of the variables.
    const auto forced =
        runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "--port", "/nonexistent/ttyX", "identify"},
                   {"", {{"LC_ALL", "ru_RU.UTF-8"}}});
    EXPECT_NE(forced.err.find("no such port"), std::string::npos) << forced.err;
}

// The help text stays English under a Russian locale; the locale shows only in "now ru", the
// language that messages would take. The texts are matched with their column spacing, so a change
// of the layout has to be repeated here.
TEST(Zrctl, HelpShowsEveryDefault) {
    const auto r = runProgram(ZR_ZRCTL_PATH, {"--help"}, {"", {{"LC_ALL", "ru_RU.UTF-8"}}});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* shown :
         {"--port PATH    the serial port (default: the first port the system lists)",
          "--addr HH      the device's Modbus address, 01..FF (default: F0)", "(default: 19200)",
          "(default: 8N1)", "(default: from LC_ALL, LC_MESSAGES or LANG; now ru)"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
}

// The arguments are well formed and only the system lacks the port, so scripts can tell this
// failure (1) from a wrong command line (2).
TEST(Zrctl, MissingPortIsAFailureNotAUsageError) {
    const auto r =
        runProgram(ZR_ZRCTL_PATH, {"--port", "/nonexistent/ttyX", "--lang", "en", "identify"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no such port"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zr::cli

namespace zr::cli {
namespace {

// The speed has to be set on both sides, in the setup and with --baud, or the device would not be
// understood. Card 6011168 is 0x5BB920; its upper part 0x5B is 91 and its lower 16 bits 0xB920 are
// 47392, hence 091.47392.
TEST(ZrctlSession, WatchPrintsNewCardsOnceAndFuelStatus) {
    auto setup = test::setupFor(53);
    setup.line.baud = 115200;
    test::SimRig rig(setup, {.openPort = false});
    sim::presentCard(rig.device, 6011168, 0);  // lying on the reader from the start
    sim::setPulseCounter(rig.device, 1234);
    const auto r =
        test::runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--baud", "115200",
                                         "--lang", "en", "watch", "--seconds", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("091.47392\n"), std::string::npos) << r.out;
    // The first and the last occurrence being the same means there is exactly one. The check
    // before it is needed, because two failed searches would compare equal as well.
    EXPECT_EQ(r.out.find("091.47392"), r.out.rfind("091.47392"))
        << "held card reported twice: " << r.out;
    EXPECT_NE(r.out.find("counter=1234 litres=1234.000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("clock="), std::string::npos) << r.out;
    // The notice about a card goes to standard error, while the number and the status lines go to
    // standard output, which can thus be read by a program.
    EXPECT_NE(r.err.find("New card read"), std::string::npos) << r.err;
}

// The speed and address on the command line are wrong on purpose: the search has to find the
// device by its own list of settings and report what it found, not what it was given. An unknown
// mode is a usage error, found without a port.
TEST(ZrctlSession, SearchFindsTheDeviceOrFails) {
    auto setup = test::setupFor(52);
    setup.address = 0xF3;  // at 19200 8-N-1, the first settings the search tries
    test::SimRig rig(setup, {.openPort = false});
    auto r = test::runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--baud", "57600",
                                              "--addr", "01", "search", "--mode", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "addr=F3 baud=19200 format=8N1\n");
    EXPECT_EQ(test::runProgram(ZR_ZRCTL_PATH, {"search", "--mode", "3"}).exitCode, 2);
}

}  // namespace
}  // namespace zr::cli
