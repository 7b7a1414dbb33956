// Our master end (ModbusLink on the real SerialPort) against a slave that is not ours:
// libmodbus on the other end of a socat pty pair. Our simulator and our link could share
// one misreading of the wire; libmodbus cannot share it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/link/Identification.h"
#include "core/link/ModbusLink.h"
#include "core/platform/SerialPort.h"
#include "support/CaptureLog.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#if ZR_HAVE_LIBMODBUS
#include <modbus.h>

#include "LibmodbusSlave.h"
#endif

namespace zr::link {
namespace {

#if ZR_HAVE_LIBMODBUS

using namespace std::chrono_literals;
using test::ChildProcess;
using test::LibmodbusSlave;

const platform::LineSettings kLine{19200, platform::FrameFormat::N1};
constexpr std::uint16_t kFirst = 0x0000;
constexpr std::uint16_t kCount = 0x0060;  // registers 0000..005F exist, 0060 on do not
constexpr auto kTimeout = 200ms;

// The slave address is the parameter. libmodbus serves addresses up to 0xF7 only (the top
// of the Modbus range; our devices themselves take any of 00..FF), so both ends of its
// range are tried: 0x01 and 0xF7.
class LinkAgainstLibmodbus : public ::testing::TestWithParam<std::uint8_t> {
  protected:
    void SetUp() override {
        const auto socat = test::findProgram("socat");
        if (!socat) GTEST_SKIP() << "socat is not installed (tools/bootstrap.sh installs it)";
        pair_ = std::make_unique<ChildProcess>(
            *socat, std::vector<std::string>{"-d", "-d", "pty,raw,echo=0,link=" + ours_,
                                             "pty,raw,echo=0,link=" + theirs_});
        ASSERT_TRUE(pair_->waitForPath(ours_, 5s) && pair_->waitForPath(theirs_, 5s))
            << pair_->output();
        slave_ = std::make_unique<LibmodbusSlave>(theirs_, kLine, GetParam(), kFirst, kCount);
        ASSERT_EQ(slave_->error(), "");
        ASSERT_EQ(port_.open(ours_, kLine), platform::OpenError::None);
        link_.setAddress(GetParam());
    }

    void TearDown() override {
        // The slave first: once the pair goes, its line hangs up under it.
        if (slave_) {
            EXPECT_EQ(slave_->error(), "");
        }
        slave_.reset();
        port_.close();
        pair_.reset();
    }

    LibmodbusSlave& slave() { return *slave_; }

    test::TempDir dir_;
    std::string ours_ = dir_.file("ours");
    std::string theirs_ = dir_.file("theirs");
    std::unique_ptr<ChildProcess> pair_;
    std::unique_ptr<LibmodbusSlave> slave_;
    platform::SerialPort port_;
    ModbusLink link_{port_};
};

// The registers of a device as a libmodbus table holds them: 16-bit words, high byte on
// the wire first.
std::vector<std::uint16_t> wordsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]));
    return words;
}

TEST_P(LinkAgainstLibmodbus, IdentifiesADeviceFromItsRegisters) {
    // Serial 123456 as the device's memory image (least-significant byte first), type 52
    // with capabilities 5 in one 16-bit register, the version text as ten bytes.
    slave().setRegisters(kRegSerial, wordsOf({0x40, 0xE2, 0x01, 0x00}));
    const std::uint16_t typeCaps[] = {0x0534};
    slave().setRegisters(kRegTypeCaps, typeCaps);
    slave().setRegisters(kRegVersion, wordsOf({'V', 'A', 'Z', 'A', '-', '2', '.', '1', '7', 0}));

    test::CaptureLog log;
    auto& clock = platform::Clock::system();
    const auto id = identifyAttempts(link_, clock, log, 1);
    ASSERT_TRUE(id.identified());
    EXPECT_EQ(id.typeCode, 52);
    EXPECT_EQ(id.caps, 0x05);
    EXPECT_EQ(readSerialNumber(link_, clock, kTimeout), 123456u);
    EXPECT_EQ(readVersionText(link_, clock, kTimeout), "VAZA-2.17");
}

TEST_P(LinkAgainstLibmodbus, ReadsRegistersHighByteFirst) {
    const std::uint16_t values[] = {0x1234, 0xABCD, 0x00FF};
    slave().setRegisters(0x0020, values);

    const auto several = link_.readExact(0x0020, 3, kTimeout);
    ASSERT_TRUE(several.ok()) << describe(several.error, several.exceptionCode);
    EXPECT_EQ(several.data, (Bytes{0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF}));

    std::uint16_t one = 0;
    ASSERT_TRUE(link_.readOne(0x0021, kTimeout, one).ok());
    EXPECT_EQ(one, 0xABCD);
}

TEST_P(LinkAgainstLibmodbus, WritesLandInTheSlavesTable) {
    const Bytes block{0x0A, 0x25, 0x01, 0x02, 0xFF, 0x00};
    const auto written = link_.writeRegisters(0x0032, block, kTimeout);
    ASSERT_TRUE(written.ok()) << describe(written.error, written.exceptionCode);
    EXPECT_EQ(slave().registers(0x0032, 3), (std::vector<std::uint16_t>{0x0A25, 0x0102, 0xFF00}));
    EXPECT_EQ(link_.readExact(0x0032, 3, kTimeout).data, block);

    ASSERT_TRUE(link_.writeOne(0x005F, 0xBEEF, kTimeout).ok());
    EXPECT_EQ(slave().registers(0x005F, 1), std::vector<std::uint16_t>{0xBEEF});
}

TEST_P(LinkAgainstLibmodbus, RegistersOutsideTheTableGetTheSlavesExceptionCode) {
    const std::uint16_t sentinel[] = {0x5A5A};
    slave().setRegisters(0x005F, sentinel);
    const struct {
        const char* name;
        Exchange exchange;
    } cases[] = {
        {"read past the end", link_.readRegisters(0x0060, 1, kTimeout)},
        {"read across the end", link_.readRegisters(0x005F, 2, kTimeout)},
        {"write past the end", link_.writeOne(0x0060, 1, kTimeout)},
        {"write across the end", link_.writeRegisters(0x005F, Bytes{1, 2, 3, 4}, kTimeout)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exchange.error, LinkError::ExceptionAnswer) << c.name;
        EXPECT_EQ(c.exchange.exceptionCode, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS) << c.name;
        EXPECT_TRUE(c.exchange.answered()) << c.name;
    }
    EXPECT_EQ(slave().registers(0x005F, 1), std::vector<std::uint16_t>{0x5A5A});
}

TEST_P(LinkAgainstLibmodbus, ARequestToAnotherAddressGoesUnanswered) {
    // The slave answers at its own address first, so the silence below is its choice.
    // (Not afterwards: libmodbus takes the frame that follows a request for another slave
    // to be that slave's answer and drops it, whatever it is.)
    ASSERT_TRUE(link_.readRegisters(0x0000, 1, kTimeout).ok());
    link_.setAddress(GetParam() == 0x01 ? 0xF7 : 0x01);
    const auto foreign = link_.readRegisters(0x0000, 1, kTimeout);
    EXPECT_EQ(foreign.error, LinkError::NoAnswer);
    EXPECT_EQ(foreign.received, 0u);
}

INSTANTIATE_TEST_SUITE_P(SlaveAddresses, LinkAgainstLibmodbus, ::testing::Values(0x01, 0xF7),
                         [](const auto& info) { return "Address" + std::to_string(info.param); });

#else

TEST(LinkAgainstLibmodbus, NeedsLibmodbus) {
    GTEST_SKIP() << "libmodbus was not found when the tests were built (Debian: libmodbus-dev)";
}

#endif

}  // namespace
}  // namespace zr::link
