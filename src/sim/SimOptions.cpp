/*
 * Turns zrsim's command line into a SimOptions. parseSimOptions sorts the arguments into the
 * line's own options, the options of a single device and the --device entries. deviceArgs rewrites
 * each entry into the same dashed arguments, so that parseDevice checks both spellings by one set
 * of rules. takesValue and isLineOption decide how an argument is read on the way, so a new option
 * has to be entered there as well as handled in a branch. The first argument found bad ends the
 * parse with a message in error.
 */
#include "sim/SimOptions.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/link/DeviceType.h"
#include "core/platform/NumberText.h"

namespace zr::sim {

// The ranges quoted here are repeated by hand in the checks and messages of parseDevice, so a
// changed limit has to be changed in both places.
const char* const kSimUsage =
    "usage: zrsim [--type N] [--version TEXT] [--serial N] [--caps N] [--addr HH]\n"
    "             [--baud N] [--format 8N1|8N2|8O1|8E1] [--link PATH] [--wire-time]\n"
    "             [--silent] [--in-loader] [--protection 1|2 --password XXXXXXXX]\n"
    "             [--lose-card-block N] [--tag-cycle MS]\n"
    "             [--event-log sample|empty|full] [--log-silent-at N]\n"
    "             [--io-open N,N...] [--io-shorted N,N...]\n"
    "             [--lose-rate N] [--corrupt-rate N] [--latency MS] [--ignore-writes REG:N]\n"
    "       zrsim --device KEY=VALUE,... [--device KEY=VALUE,...]... [--link PATH] [--wire-time]\n"
    "       zrsim --response-key REQUESTKEY\n"
    "       zrsim update-server --store DIR [--port N]\n"
    "       zrsim make-image --type N --version X.YY [--size BYTES] [--date TEXT] OUT.eraw\n"
    "Runs one simulated device, or a line of several, behind a pseudo-terminal, prints\n"
    "the path to open, and serves until killed.\n"
    "  --type N        the device type code (default 52): 52, 63, 72 card readers, 53, 64\n"
    "                  fuelling controllers, 71 the magnetic-tag reader. Any other code\n"
    "                  0..255 makes a device that answers identification with it, for\n"
    "                  trying how a program takes a type it does not know.\n"
    "  --version TEXT  the version text (default: the type's usual one, UNKN-1.00 for others)\n"
    "  --serial N      the serial number, decimal 0..4294967295 (default 123456)\n"
    "  --caps N        the capability byte, 0..255, decimal or 0x.. (default 1)\n"
    "  --addr HH       the Modbus address, hexadecimal 01..FF (default F0); the device\n"
    "                  never answers the broadcast address 00\n"
    "  --baud N        9600, 19200, 38400, 57600 or 115200 (default 19200)\n"
    "  --format F      8N1, 8N2, 8O1 or 8E1 (default 8N1)\n"
    "  --link PATH     also make PATH a symbolic link to the pseudo-terminal\n"
    "  --wire-time     answer no sooner than the bytes would take on a real line\n"
    "  --silent        start with the cable pulled\n"
    "  --in-loader     start stuck in the firmware loader (see below)\n"
    "  --latency MS    the device's own time to answer once a request is in, 0..10000\n"
    "                  milliseconds (default 3)\n"
    "SIGUSR1 pulls or plugs the cable (silence on and off); SIGUSR2 spoils the CRC of the\n"
    "next answer only; SIGPWR switches the device off and on, so that a speed or frame\n"
    "format written to its configuration takes effect (a new address takes effect at once).\n"
    "A fuel controller may start protected with --protection and --password.\n"
    "--lose-card-block N loses the answer to the N-th card record block read or\n"
    "written (0 the first), once: the device takes the block but does not answer.\n"
    "A magnetic-tag reader (--type 71) with --tag-cycle MS has a blank tag laid on it\n"
    "for MS milliseconds, then taken away for as long, over and over.\n"
    "A fuel controller's event log starts with --event-log sample (the default: events\n"
    "of every kind, transactions with names, empty slots and one record with a bad CRC),\n"
    "empty, or full (1024 transactions). --log-silent-at N pulls the cable when event-log\n"
    "record N (0 the first) is asked for.\n"
    "The test register of the I/O test has the outputs looped back to the inputs;\n"
    "--io-open and --io-shorted hold the listed inputs (1..6) open or closed.\n"
    "--lose-rate N and --corrupt-rate N make a noisy line: of every 1000 answers N\n"
    "(0..1000) are lost, or arrive with a spoilt CRC, the same ones on every run.\n"
    "--ignore-writes REG:N makes a device that answers every write as done but keeps\n"
    "the N registers from REG (hexadecimal, N decimal 1..65535) as they were, as a device\n"
    "that silently ignores part of a write: --ignore-writes 3C:2 for the fuel\n"
    "controller's conversion factor.\n"
    "--response-key prints the response key that removes the protection of a device\n"
    "showing REQUESTKEY, as the maker's support would; the support secret comes from\n"
    "the environment variable ZRSIM_SUPPORT_SECRET, or the built-in default.\n"
    "The device answers only at its address and at its speed and format. A pty shows\n"
    "the speed, odd parity and two stop bits, but not even parity: 8E1 and 8N1 are one.\n"
    "A line of several devices: each --device gives one device as KEY=VALUE items\n"
    "separated by commas, the keys being the device options above without their dashes\n"
    "(type, addr, baud, format, serial, version, caps, latency, the behaviour and fault\n"
    "options; silent and in-loader alone), for example\n"
    "  zrsim --device type=63,addr=F0,baud=9600 \\\n"
    "        --device type=53,addr=D0,baud=19200,format=8O1,serial=77,io-open=2,5\n"
    "--link and --wire-time belong to the line. Up to 32 devices share the pty; each\n"
    "hears only frames at its own speed and format and answers only its address, after\n"
    "its own latency. Two devices at one address and the same settings both answer, and\n"
    "the program gets their answers mixed into bytes that fail the frame check. The\n"
    "signals act on every device of the line.\n"
    "--in-loader starts the device stuck in its firmware loader: it answers loader\n"
    "frames (flashing, the search probe) and no Modbus request until it is flashed.\n"
    "In its loader (from --in-loader, or after a flash that did not end) the device\n"
    "also hears loader frames at 115200 bit/s, 8N1, where the search for a faulty\n"
    "controller looks, whatever --baud and --format say.\n"
    "update-server serves the .eraw images of DIR to the update client on 127.0.0.1.\n"
    "make-image writes a valid .eraw image for a device of type N (zrsim make-image\n"
    "--help tells more).\n";

// Codes without a case still get a text, because --type accepts the whole range 0..255 and not
// just the known types.
std::string defaultVersion(std::uint8_t typeCode) {
    switch (typeCode) {
        case link::kTypeVaza:
            return "VAZA-2.17";
        case link::kTypeDoze:
            return "DOZE-1.31";
        case link::kTypeZova:
            return "ZOVA-2.18";
        case link::kTypeDuzi:
            return "DUZI-1.25";
        case link::kTypeTagReader:
            return "ZOVA-1.05";
        case link::kTypeVivo:
            return "VIVO-2.18";
        default:
            return "UNKN-1.00";
    }
}

namespace {

// Decimal digits, or hexadecimal ones after "0x": nothing else.
std::optional<std::uint32_t> decimalOrHex(const std::string& text, std::uint32_t max) {
    // A bare "0x" has no digits to strip the prefix from and falls through to the decimal parser.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        const auto v = platform::parseHexDigits(std::string_view(text).substr(2), 8);
        // The hexadecimal parser is given a digit count, not a limit, so max is applied here: with
        // max 255, "0xFF" passes and "0x100" (256) is refused.
        return v && *v <= max ? v : std::nullopt;
    }
    return platform::parseDecimalDigits(text, max);
}

// "2,5": inputs 2 and 5 as the test register's bits 1 and 4.
std::optional<int> inputMask(std::string_view text) {
    // "2,5" sets 1 << 1 and 1 << 4, giving 18. An input listed twice sets the same bit again and
    // changes nothing.
    int mask = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos, and substr takes all that is left as the last number.
        const auto input = platform::parseDecimalDigits(text.substr(0, comma), 6);
        // Zero has to be refused before the shift below, since inputs count from 1 and its shift
        // count would wrap.
        if (!input || *input == 0) return std::nullopt;
        mask |= 1 << (*input - 1);
        if (comma == std::string_view::npos) return mask;
        text.remove_prefix(comma + 1);
    }
}

// The device options that take a value, with their dashes.
bool takesValue(std::string_view option) {
    // This table alone tells whether the next argument belongs to an option. One left out of it is
    // reported as unknown, even if parseDevice has a branch for it.
    static constexpr std::string_view kTakeValues[] = {
        "--type",        "--version",   "--serial",        "--caps",       "--addr",
        "--baud",        "--format",    "--protection",    "--password",   "--lose-card-block",
        "--tag-cycle",   "--event-log", "--log-silent-at", "--io-open",    "--io-shorted",
        "--lose-rate",   "--corrupt-rate", "--latency",         "--ignore-writes"};
    return std::find(std::begin(kTakeValues), std::end(kTakeValues), option) != std::end(kTakeValues);
}

// --wire-time is the one name here without a value; parseSimOptions deals with it before asking.
// It is listed so that deviceArgs can refuse it inside a --device entry.
bool isLineOption(std::string_view option) {
    return option == "--link" || option == "--wire-time" || option == "--response-key" ||
           option == "--device";
}

// "type=53,addr=D0,io-open=2,5,silent" as the options of one device: each KEY=VALUE is
// --KEY VALUE, a bare KEY a flag, and a bare number after io-open or io-shorted one more
// input of its list.
std::optional<std::vector<std::string>> deviceArgs(std::string_view entry, std::string& error) {
    // "type=53,io-open=2,5,silent" becomes --type 53 --io-open 2,5 --silent. Only the shape is
    // checked here; the values are left to parseDevice.
    std::vector<std::string> args;
    bool inList = false;
    // The last item is the one with no comma after it. A trailing comma therefore leads to one
    // more, empty item, which is refused, as is an entry that is empty altogether.
    for (bool more = true; more;) {
        const std::size_t comma = entry.find(',');
        const std::string_view item = entry.substr(0, comma);
        more = comma != std::string_view::npos;
        if (more) entry.remove_prefix(comma + 1);
        const std::size_t equals = item.find('=');
        // args.back() is sure to be the list's value, because inList is set only after a key and
        // its value were pushed. The continue leaves inList on, so "io-open=2,5,6" gathers all
        // three. A bare number elsewhere becomes a flag such as --5, which parseDevice refuses.
        if (equals == std::string_view::npos && inList && !item.empty() &&
            item.find_first_not_of("0123456789") == std::string_view::npos) {
            args.back() += "," + std::string(item);
            continue;
        }
        if (item.empty()) {
            error = "an empty item: write KEY=VALUE items separated by commas";
            return std::nullopt;
        }
        const std::string key = "--" + std::string(item.substr(0, equals));
        const std::string name = key.substr(2);
        // Asked before takesValue, which does not know the line's options and would have them
        // reported as unknown keys.
        if (isLineOption(key)) {
            error = name + " belongs to the line, not to one device: give it as " + key;
            return std::nullopt;
        }
        if (equals == std::string_view::npos) {
            if (takesValue(key)) {
                error = name + " needs a value: " + name + "=VALUE";
                return std::nullopt;
            }
            args.push_back(key);  // a flag; an unknown one is named by the device's parser
        } else {
            // A flag given a value, such as silent=1, also ends here, since flags are not in the
            // takesValue table.
            if (!takesValue(key)) {
                error = "unknown key " + name;
                return std::nullopt;
            }
            args.push_back(key);
            // Only the first equals sign separates, so version=A=B gives the text "A=B".
            args.emplace_back(item.substr(equals + 1));
        }
        // Any other key closes the list, so that a later bare number is not added to its value.
        inList = key == "--io-open" || key == "--io-shorted";
    }
    return args;
}

// The options of one device, the line's own taken out before.
bool parseDevice(const std::vector<std::string>& args, SimDeviceOptions& o, std::string& error) {
    // Remembered apart from the text, because the default version depends on the type and --type
    // may come after --version.
    bool versionGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--silent") {
            o.silent = true;
            continue;
        }
        if (a == "--in-loader") {
            o.device.inLoader = true;
            continue;
        }
        // From here on the option is known to take a value, so the code below can fetch it before
        // looking at which option it is.
        if (!takesValue(a)) {
            error = "unknown option " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like: --version --silent sets the
        // version to "--silent" and leaves the device audible.
        const std::string& v = args[++i];
        // The option and the value it got, then what it takes.
        auto refuse = [&](const std::string& allowed) {
            // Returns false so that a branch can refuse in one statement; --tag-cycle 20 gives
            // "--tag-cycle 20: the tag cycle is 50 to 3600000 milliseconds".
            error = a + " " + v + ": " + allowed;
            return false;
        };
        // The chain has no final else, so each name in kTakeValues needs a branch here; one
        // without it would be accepted and dropped together with its value. An option given twice
        // keeps the later value.
        if (a == "--type") {
            // The limit of 255 makes the narrowing to one byte below lossless.
            const auto n = platform::parseDecimalDigits(v, 255);
            if (!n) return refuse("a type code is a decimal number 0..255");
            o.device.typeCode = static_cast<std::uint8_t>(*n);
        } else if (a == "--version") {
            o.device.version = v;
            versionGiven = true;
        } else if (a == "--serial") {
            const auto n = platform::parseDecimalDigits(v, 0xFFFFFFFFu);
            if (!n) return refuse("a serial number is a decimal number 0..4294967295");
            o.device.serial = *n;
        } else if (a == "--caps") {
            const auto n = decimalOrHex(v, 255);
            if (!n) return refuse("the capability byte is 0..255, decimal or hexadecimal after 0x");
            o.device.caps = static_cast<std::uint8_t>(*n);
        } else if (a == "--addr") {
            const auto n = platform::parseHexDigits(v, 2);
            if (!n || *n == 0)
                return refuse(
                    "an address is one or two hexadecimal digits, 01..FF (00 is the "
                    "broadcast address, which no device answers)");
            o.device.address = static_cast<std::uint8_t>(*n);
        } else if (a == "--baud") {
            // The limit only keeps the number well inside an int; speedIndexOf then decides
            // whether it is a speed the line can have.
            const auto n = platform::parseDecimalDigits(v, 1000000);
            if (!n || !platform::speedIndexOf(static_cast<int>(*n)))
                return refuse("the speed is 9600, 19200, 38400, 57600 or 115200");
            o.device.line.baud = static_cast<int>(*n);
        } else if (a == "--format") {
            const auto f = platform::parseFrameFormat(v);
            if (!f) return refuse("the format is 8N1, 8N2, 8O1 or 8E1");
            o.device.line.format = *f;
        } else if (a == "--protection") {
            // Comparing the whole text leaves exactly one digit, so v[0] - '0' is 1 or 2. Level 0
            // is not accepted because it stands for no protection in the pairing check after the
            // loop.
            if (v != "1" && v != "2") return refuse("the protection level is 1 or 2");
            o.device.protectionLevel = static_cast<std::uint16_t>(v[0] - '0');
        } else if (a == "--password") {
            // Only the length is checked. It also rules out an empty password, which the pairing
            // check after the loop reads as none given.
            if (v.size() != 8) return refuse("the password has 8 characters");
            o.device.password = v;
        } else if (a == "--latency") {
            const auto n = platform::parseDecimalDigits(v, 10000);
            if (!n) return refuse("the latency is a decimal number of milliseconds, 0..10000");
            o.device.latencyMs = static_cast<int>(*n);
        } else if (a == "--lose-card-block") {
            // Block 0 is a real block, the first; the option's absence is the -1 that
            // loseCardBlock starts with.
            const auto n = platform::parseDecimalDigits(v, 100000);
            if (!n) return refuse("a block number is a decimal number 0..100000");
            o.loseCardBlock = static_cast<int>(*n);
        } else if (a == "--tag-cycle") {
            const auto n = platform::parseDecimalDigits(v, 3600000);
            // The lower bound also keeps out 0, the value of tagCycleMs that means no cycle.
            if (!n || *n < 50) return refuse("the tag cycle is 50 to 3600000 milliseconds");
            o.tagCycleMs = static_cast<int>(*n);
        } else if (a == "--event-log") {
            if (v == "sample")
                o.eventLog = EventLogFill::Sample;
            else if (v == "empty")
                o.eventLog = EventLogFill::Empty;
            else if (v == "full")
                o.eventLog = EventLogFill::Full;
            else
                return refuse("the event log is sample, empty or full");
        } else if (a == "--log-silent-at") {
            // A full log has 1024 transactions, numbered from 0, so 1023 is the last record.
            const auto n = platform::parseDecimalDigits(v, 1023);
            if (!n) return refuse("a record number is a decimal number 0..1023");
            o.logSilentAt = static_cast<int>(*n);
        } else if (a == "--io-open" || a == "--io-shorted") {
            // Both options share the parsing, and the conditional below picks the member to set.
            // The mask is assigned, not merged: --io-open 2 --io-open 5 leaves only input 5, mask
            // 16.
            const auto inputs = inputMask(v);
            if (!inputs) return refuse("a list of inputs 1..6, such as 2,5");
            (a == "--io-open" ? o.ioOpen : o.ioShorted) = *inputs;
        } else if (a == "--lose-rate" || a == "--corrupt-rate") {
            const auto n = platform::parseDecimalDigits(v, 1000);
            if (!n) return refuse("a rate is a decimal number of answers in 1000, 0..1000");
            (a == "--lose-rate" ? o.loseRatePermille : o.corruptRatePermille) =
                static_cast<int>(*n);
        } else if (a == "--ignore-writes") {
            // "3C:2" gives first 60 and count 2, registers 60 and 61. Without a colon the count
            // stays empty and the value is refused, whatever the first part parsed to.
            const std::size_t colon = v.find(':');
            const auto first = platform::parseHexDigits(std::string_view(v).substr(0, colon), 4);
            const auto count =
                colon == std::string::npos
                    ? std::nullopt
                    : platform::parseDecimalDigits(std::string_view(v).substr(colon + 1), 65535);
            // A count of 0 is refused because it is also what ignoreWritesCount holds when the
            // option is not given.
            if (!first || !count || *count == 0)
                return refuse(
                    "REG:N, the first register in hexadecimal and a count of registers 1..65535");
            o.ignoreWritesFirst = static_cast<int>(*first);
            o.ignoreWritesCount = static_cast<int>(*count);
        }
    }
    // The two sides differ when just one of the pair was given. This and the checks below wait for
    // the end of the loop, since the options may come in any order and depend on each other or on
    // the type.
    if ((o.device.protectionLevel != 0) != !o.device.password.empty()) {
        error = "--protection and --password go together";
        return false;
    }
    const bool fuel = link::familyOf(o.device.typeCode) == link::Family::FuelController;
    // An explicit --event-log sample cannot be told from the default, so it passes for any type;
    // empty, full or a record number need the fuel controller.
    if ((o.eventLog != EventLogFill::Sample || o.logSilentAt >= 0) && !fuel) {
        error = "--event-log and --log-silent-at need a fuel controller (--type 53 or 64)";
        return false;
    }
    if (o.tagCycleMs != 0 && o.device.typeCode != link::kTypeTagReader) {
        error = "--tag-cycle needs --type 71";
        return false;
    }
    // Done last, when the type is final: --type 53 given anywhere in the arguments picks that
    // type's text.
    if (!versionGiven) o.device.version = defaultVersion(o.device.typeCode);
    return true;
}

}  // namespace

// Callers get a list in both cases and need not know which form the command line had. An empty
// line means no --device was given, as a parse with entries leaves at least one in it.
std::vector<SimDeviceOptions> SimOptions::devices() const {
    if (!line.empty()) return line;
    // The cast copies just the inherited device part and leaves out the endpoint, the request key
    // and the line.
    return {static_cast<const SimDeviceOptions&>(*this)};
}

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    SimOptions o;
    // Set before parsing so that --latency can replace it. Devices from --device entries do not
    // inherit it from here and are given it again below.
    o.device.latencyMs = kDefaultLatencyMs;
    // Both lists are only gathered in the loop and judged after it, because a --device may follow
    // a single-device option.
    std::vector<std::string> single;
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Taken ahead of the isLineOption branch, which would demand a value for it.
        if (a == "--wire-time") {
            o.endpoint.wireTime = true;
            continue;
        }
        if (!isLineOption(a)) {
            // Handed on with its value, so that a value is never taken for an option.
            single.push_back(a);
            // In --version --link the second word stays the version text and is not read as a line
            // option. A value missing at the end is not reported here; the option is passed on
            // alone.
            if (takesValue(a) && i + 1 < args.size()) single.push_back(args[++i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        // A repeated --link or --response-key keeps the last value, while each --device adds a
        // device.
        if (a == "--link")
            o.endpoint.linkPath = v;
        else if (a == "--response-key")
            o.requestKey = v;
        else
            entries.push_back(v);
    }
    // The device goes into the inherited part of o, and line stays empty, which is how devices()
    // tells the two forms apart.
    if (entries.empty()) {
        if (!parseDevice(single, o, error)) return std::nullopt;
        return o;
    }
    // Mixing the forms is refused, since a loose option would not say which device it means. Only
    // the first such option is named.
    if (!single.empty()) {
        error = single.front() +
                ": with --device, every device option goes into a --device entry as KEY=VALUE";
        return std::nullopt;
    }
    // The message and the usage text spell the limit out as a number, so they have to change
    // together with kMaxDevices.
    if (entries.size() > PtyEndpoint::kMaxDevices) {
        error = "--device: a line holds at most 32 devices";
        return std::nullopt;
    }
    for (const std::string& entry : entries) {
        // Each entry starts from fresh defaults, so nothing carries over from one device to the
        // next.
        SimDeviceOptions d;
        d.device.latencyMs = kDefaultLatencyMs;
        std::string why;
        const auto deviceOptions = deviceArgs(entry, why);
        // The order matters: parseDevice may only run once deviceArgs has given a list to
        // dereference. Either of them fills why, and the entry is put in front of it to show which
        // device was wrong.
        if (!deviceOptions || !parseDevice(*deviceOptions, d, why)) {
            error = "--device " + entry + ": " + why;
            return std::nullopt;
        }
        // Devices keep the order of their entries on the command line.
        o.line.push_back(std::move(d));
    }
    return o;
}

}  // namespace zr::sim
