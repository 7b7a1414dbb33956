// Opening ports by name on Windows; the exchanges themselves are checked by
// tools/windows-check.sh, which puts a simulated device behind a COM port of Wine.
#include <gtest/gtest.h>

#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/platform/SerialPort.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

TEST(SerialPort, NamesThatAreNoPortAreToldApart) {
    test::TempDir root;
    const std::string file = root.path() + "/not-a-port.txt";
    ASSERT_TRUE(writeFileAtomically(pathFromUtf8(file), "text"));
    const struct {
        std::string name;
        OpenError expected;
    } cases[] = {
        {"COM219", OpenError::NotFound},
        {"NO-SUCH-PORT", OpenError::NotFound},
        {file, OpenError::NotASerialPort},
    };
    SerialPort port;
    for (const auto& c : cases) {
        EXPECT_EQ(port.open(c.name, {}), c.expected) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
        EXPECT_EQ(port.read(std::span<std::uint8_t>(), std::chrono::milliseconds(10)), 0u);
    }
}

}  // namespace
}  // namespace zr::platform
