// Network port addresses as users type them: what is taken, what is refused and why, and
// how ZRCONF_EXTRA_PORTS carries them beside local ports.
#include <gtest/gtest.h>

#include <variant>

#include "core/app/Language.h"
#include "core/link/PortMessages.h"
#include "core/platform/NetworkAddress.h"
#include "core/platform/PortList.h"
#include "support/LanguageScope.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

// Each address is parsed, compared part by part and written back in one form. The scheme becomes
// lower case while the host keeps its case, brackets belong to the text but not to the host, and
// the query comes out as baud, then format. So "?format=8o1&baud=115200" returns as
// "?baud=115200&format=8O1", and a lone baud=9600 gains format=8N1.
TEST(NetworkAddress, ValidAddressesAreTakenAndWrittenOneWay) {
    const struct {
        const char* typed;
        NetworkKind kind;
        const char* host;
        int port;
        // Empty when the address has no query, which differs from a query that gives the default
        // format.
        std::optional<LineSettings> line;
        const char* text;
    } cases[] = {
        {"rfc2217://10.0.0.7:4001",
         NetworkKind::Rfc2217,
         "10.0.0.7",
         4001,
         {},
         "rfc2217://10.0.0.7:4001"},
        {"RFC2217://Station-3.example:1",
         NetworkKind::Rfc2217,
         "Station-3.example",
         1,
         {},
         "rfc2217://Station-3.example:1"},
        {"tcp://[::1]:65535", NetworkKind::Raw, "::1", 65535, {}, "tcp://[::1]:65535"},
        {"tcp://moxa:4001?baud=9600", NetworkKind::Raw, "moxa", 4001,
         LineSettings{9600, FrameFormat::N1}, "tcp://moxa:4001?baud=9600&format=8N1"},
        {"tcp://moxa:4001?format=8o1&baud=115200", NetworkKind::Raw, "moxa", 4001,
         LineSettings{115200, FrameFormat::O1}, "tcp://moxa:4001?baud=115200&format=8O1"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseNetworkAddress(c.typed);
        ASSERT_TRUE(std::holds_alternative<NetworkAddress>(parsed)) << c.typed;
        const auto& a = std::get<NetworkAddress>(parsed);
        EXPECT_EQ(a.kind, c.kind) << c.typed;
        EXPECT_EQ(a.host, c.host) << c.typed;
        EXPECT_EQ(a.port, c.port) << c.typed;
        EXPECT_EQ(a.fixedLine, c.line) << c.typed;
        EXPECT_EQ(a.text(), c.text) << c.typed;
        // checkPortName returns the error, if there is one, so an empty result means the name is
        // accepted.
        EXPECT_FALSE(checkPortName(c.typed)) << c.typed;
    }
}

// The kind of error depends on where reading stops. Ports 0 and 65536 lie just outside the range,
// and "+80" fails because only digits count. Once the port's digits end, a stray space or slash is
// a Query error, not a Port one. Line settings are taken for tcp only, a repeated key is refused
// even with the same value, and a format without a speed is reported as Baud.
TEST(NetworkAddress, WrongAddressesSayWhatIsWrong) {
    const struct {
        const char* typed;
        AddressError error;
    } cases[] = {
        {"http://host:80", AddressError::Scheme},
        {"://host:80", AddressError::Scheme},
        {"rfc2217://:4001", AddressError::Host},
        {"rfc2217://host name:4001", AddressError::Host},
        {"rfc2217://-host:4001", AddressError::Host},
        {"rfc2217://a..b:4001", AddressError::Host},
        {"tcp://[::1:4001", AddressError::Host},
        {"tcp://[zz]:4001", AddressError::Host},
        {"rfc2217://host", AddressError::Port},
        {"rfc2217://host:", AddressError::Port},
        {"rfc2217://host:0", AddressError::Port},
        {"rfc2217://host:65536", AddressError::Port},
        {"rfc2217://host:+80", AddressError::Port},
        {"tcp://[::1]4001", AddressError::Port},
        {"rfc2217://host:4001?baud=9600", AddressError::Query},
        {"rfc2217://host:4001/", AddressError::Query},
        {"tcp://host:4001 ", AddressError::Query},
        {"tcp://host:4001?", AddressError::Query},
        {"tcp://host:4001?speed=9600", AddressError::Query},
        {"tcp://host:4001?baud=9600&baud=9600", AddressError::Query},
        {"tcp://host:4001?baud=1234", AddressError::Baud},
        {"tcp://host:4001?format=8N1", AddressError::Baud},
        {"tcp://host:4001?baud=9600&format=7N1", AddressError::Format},
        {"tcp://host:4001?baud=9600&format=8-N-1", AddressError::Format},
    };
    for (const auto& c : cases) {
        const auto parsed = parseNetworkAddress(c.typed);
        ASSERT_TRUE(std::holds_alternative<AddressError>(parsed)) << c.typed;
        EXPECT_EQ(std::get<AddressError>(parsed), c.error) << c.typed;
        // Both entry points must agree on the reason, since either may supply the error shown to
        // the user.
        EXPECT_EQ(checkPortName(c.typed), c.error) << c.typed;
    }
}

TEST(NetworkAddress, LocalNamesPassAndAServerWithoutSchemeDoesNot) {
    // A colon alone doesn't make a network address: these hold one after a drive letter, inside a
    // device path or at the very end.
    for (const char* local : {"COM3", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI:1-if00",
                              "\\\\.\\COM12", "C:\\ports\\x:1", "ttyS0:"})
        EXPECT_FALSE(checkPortName(local)) << local;
    // A host followed by a port number is taken as a server whose scheme was forgotten, so the
    // user hears about the scheme and not about a missing local port.
    for (const char* meant : {"10.0.0.7:4001", "moxa:4001"})
        EXPECT_EQ(checkPortName(meant), AddressError::Scheme) << meant;
}

TEST(NetworkAddress, TheRefusalSaysWhatIsAllowedInBothLanguages) {
    {
        // The inner block ends the English scope before the Russian one starts, so the two never
        // overlap.
        test::LanguageScope english(app::Language::English);
        EXPECT_EQ(link::portNameErrorText(AddressError::Port, "rfc2217://host:0"),
                  "\"rfc2217://host:0\": the port is a number from 1 to 65535. A network port is "
                  "rfc2217://HOST:PORT or tcp://HOST:PORT[?baud=N&format=8N1], HOST a name or IP "
                  "address ([IPv6] in brackets), PORT 1..65535");
    }
    test::LanguageScope russian(app::Language::Russian);
    const std::string text = link::portNameErrorText(AddressError::Scheme, "moxa:4001");
    EXPECT_NE(text.find("нужна схема rfc2217:// или tcp://"), std::string::npos) << text;
    EXPECT_NE(text.find("rfc2217://узел:порт"), std::string::npos) << text;
}

// On POSIX the list is separated by colons, which network addresses hold too.
TEST(NetworkAddress, ExtraPortsKeepNetworkAddressesWhole) {
#ifdef _WIN32
    const std::string sep = ";";
#else
    const std::string sep = ":";
#endif
    test::TempDir dir;
    // An ordinary empty file is enough to stand for a local port here, because the entry is kept
    // for a path that exists.
    const std::string pty = dir.file("pty");
    std::FILE* f = std::fopen(pty.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    test::ScopedEnv env("ZRCONF_EXTRA_PORTS", "rfc2217://h:4001" + sep + pty + sep +
                                                  "tcp://[::1]:7?baud=9600&format=8E1" + sep +
                                                  "rfc2217://bad:0" + sep + "/no/such" + sep +
                                                  "tcp://x:9");
    // Six entries go in and four come out, in the order given. Port 0 and the path that doesn't
    // exist are left out without stopping the list, which is why a valid address follows them. The
    // query of the bracketed address has to survive the split as well.
    EXPECT_EQ(extraPorts(),
              (std::vector<std::string>{"rfc2217://h:4001", pty,
                                        "tcp://[::1]:7?baud=9600&format=8E1", "tcp://x:9"}));
}

}  // namespace
}  // namespace zr::platform
