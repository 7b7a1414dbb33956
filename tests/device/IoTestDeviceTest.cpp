// The input/output test against the simulated devices, their outputs looped back to
// their inputs: the wiring lines, the verdicts and one line per faulty input.
#include <gtest/gtest.h>

#include "core/eventlog/IoTest.h"
#include "sim/DeviceRegisters.h"
#include "support/CaptureLog.h"
#include "support/LanguageScope.h"
#include "support/SimRig.h"

namespace zr::eventlog {
namespace {

using test::CaptureLog;
using test::SimRig;

// Inputs are numbered from 1, so input 1 is bit 0 and inputBit(6) is 32. n must be at least 1, as
// a shift by a negative count is undefined.
constexpr int inputBit(int n) {
    return 1 << (n - 1);
}

std::vector<std::string> texts(const CaptureLog& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) out.push_back(l.text);
    return out;
}

class IoTestDevice : public ::testing::Test {
  protected:
    test::LanguageScope english_{app::Language::English};

    // Both presses; the lines of the second.
    static std::vector<std::string> run(SimRig& rig, IoTestResult* result = nullptr) {
        // The first press has to come before the measuring one, since it arms the test register.
        // Its lines go to a log of their own, so that only those of the second are returned.
        CaptureLog first;
        prepareIoTest(rig.link, first, rig.device.typeCode(), rig.device.setup().caps);
        CaptureLog second;
        const IoTestResult r =
            measureIoTest(rig.link, second, rig.device.typeCode(), rig.device.setup().caps);
        if (result) *result = r;
        return texts(second);
    }
    // Looks straight into the simulated memory and not over the link, so it works even when the
    // device has been made silent.
    static std::uint16_t testRegister(SimRig& rig) {
        return rig.device.withMemory(
            [](sim::RegisterMemory& m) { return m.word(sim::kRegTestIo); });
    }
};

TEST_F(IoTestDevice, AGoodLoopBackPassesOnEveryType) {
    for (std::uint8_t type : {52, 53, 63, 64, 71, 72}) {
        for (std::uint8_t caps : {0x01, 0x05}) {
            SCOPED_TRACE(testing::Message() << int(type) << " caps " << int(caps));
            SimRig rig(test::setupFor(type, caps));
            IoTestResult r;
            EXPECT_EQ(run(rig, &r), std::vector<std::string>{"Test passed successfully"});
            EXPECT_TRUE(r.passed());
            // After the verdict the register must hold the end value, which shows that the test
            // state was closed and not left armed.
            EXPECT_EQ(testRegister(rig), kIoTestEnd);
        }
    }
}

TEST_F(IoTestDevice, FirstPressTellsHowToWire) {
    const std::string gray4 = "Connect the gray, green, pink, and green/white wires";
    const std::string orange4 = "Connect the orange, blue, white, and yellow wires";
    const std::string orange3 = "Connect the orange, white, and yellow wires";
    // Caps 0x05 is 0x01 with bit 0x04 added. That bit changes the wires for types 64 and 72 but
    // not for 63, hence the pairs.
    const struct {
        std::uint8_t type;
        std::uint8_t caps;
        std::vector<std::string> wiring;
    } cases[] = {
        {71, 0x05, {}},
        {63, 0x01, {"Connect the gray, blue, and pink wires", orange3}},
        {63, 0x05, {"Connect the gray, blue, and pink wires", orange3}},
        {72, 0x01, {"Connect the gray, blue, and pink wires", orange3}},
        {72, 0x05, {gray4, orange4}},
        {64, 0x05, {"Connect the gray, green, and green/white wires", orange4}},
        {64, 0x01, {"Connect the gray and blue wires", orange3}},
        {52, 0x01, {gray4, orange4}},
        {53, 0x00, {gray4, orange4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        SimRig rig(test::setupFor(c.type, c.caps));
        CaptureLog log;
        prepareIoTest(rig.link, log, c.type, c.caps);
        // Only the wiring lines in the middle vary; the two before and the one after are the same
        // in all cases, so type 71, with no wiring, gets three lines.
        std::vector<std::string> expected{"I/O test:", "The red LED should also be on"};
        expected.insert(expected.end(), c.wiring.begin(), c.wiring.end());
        expected.push_back("Press the <Start test> button");
        EXPECT_EQ(texts(log), expected);
        EXPECT_EQ(log.lines()[0].colour, app::kLogSuccess);
        EXPECT_EQ(testRegister(rig), kIoTestArmed);
    }
}

// The words are the reverse of the fault names: inputs in ioOpenInputs are reported as closed,
// those in ioShortedInputs as open. Closed failures are listed before open ones and not by number,
// so the order is 2, 6, 5.
TEST_F(IoTestDevice, EachFaultyInputHasItsLineBeforeOneVerdict) {
    SimRig rig(test::setupFor(52));
    rig.device.faults().ioOpenInputs = inputBit(2) | inputBit(6);
    rig.device.faults().ioShortedInputs = inputBit(5);
    IoTestResult r;
    EXPECT_EQ(run(rig, &r), (std::vector<std::string>{"Input 2 is closed (white)",
                                                      "Input 6 is closed (green/white)",
                                                      "Input 5 is open (green)", "Test FAILED"}));
    EXPECT_EQ(r.closedFailures, (std::vector<int>{2, 6}));
    EXPECT_EQ(r.openFailures, (std::vector<int>{5}));
}

// The same three faults are set on both rigs and only the caps differ: with 0x01 none of them
// counts.
TEST_F(IoTestDevice, Type64WithoutTheOptionNeverLooksAtInputs4To6) {
    SimRig rig(test::setupFor(64, 0x01));
    rig.device.faults().ioShortedInputs = inputBit(4) | inputBit(5) | inputBit(6);
    EXPECT_EQ(run(rig), std::vector<std::string>{"Test passed successfully"});

    // With the option inputs 5 and 6 count, input 4 still does not.
    SimRig option(test::setupFor(64, 0x05));
    option.device.faults().ioShortedInputs = inputBit(4) | inputBit(5) | inputBit(6);
    EXPECT_EQ(run(option),
              (std::vector<std::string>{"Input 5 is open (green)", "Input 6 is open (green/white)",
                                        "Test FAILED"}));
}

// Type 71 has a single input under test, number 4, so its lines leave the number out.
TEST_F(IoTestDevice, TheTagReaderChecksInput4WithItsOwnWords) {
    SimRig open(test::setupFor(71));
    open.device.faults().ioOpenInputs = inputBit(4);
    EXPECT_EQ(run(open), (std::vector<std::string>{"Input is closed (pink)", "Test FAILED"}));
    SimRig shorted(test::setupFor(71));
    shorted.device.faults().ioShortedInputs = inputBit(4);
    EXPECT_EQ(run(shorted), (std::vector<std::string>{"Input is open (pink)", "Test FAILED"}));
    // Its other inputs are not looked at.
    SimRig others(test::setupFor(71));
    others.device.faults().ioOpenInputs = inputBit(1) | inputBit(2) | inputBit(3) | inputBit(5);
    EXPECT_EQ(run(others), std::vector<std::string>{"Test passed successfully"});
}

// Inputs that were never read are neither closed nor open: without the register's
// answers the test says the device does not answer and gives no verdict.
TEST_F(IoTestDevice, ADeviceThatDoesNotAnswerGetsNoVerdict) {
    const struct {
        const char* what;
        int silentAfter;     // answers before the cable is pulled (-1: never)
        int refuseReadsAt;   // the register whose reads are refused (-1: none)
        bool leftTestState;  // the closing write reached the device
    } cases[] = {
        {"silent", 0, -1, false},
        {"silent after the closed check", 3, -1, false},
        {"reads refused", -1, kRegTestIo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimRig rig(test::setupFor(63, 0x01));
        CaptureLog first;
        prepareIoTest(rig.link, first, rig.device.typeCode(), rig.device.setup().caps);
        // Set after prepareIoTest, so the arming gets through and only the measuring press meets
        // the fault.
        rig.device.faults().dropAfter = c.silentAfter;
        rig.device.faults().refuseReadsAt = c.refuseReadsAt;
        CaptureLog second;
        measureIoTest(rig.link, second, rig.device.typeCode(), rig.device.setup().caps);
        EXPECT_EQ(texts(second),
                  std::vector<std::string>{"Device not responding: the test has no result"});
        EXPECT_EQ(second.lines().back().colour, app::kLogError);
        // A silent device does not get the closing write, so its register is not at the end value.
        // When only reads are refused, that write still arrives, and the register holds kIoTestEnd
        // although there is no verdict.
        EXPECT_EQ(testRegister(rig) == kIoTestEnd, c.leftTestState);
    }
}

TEST_F(IoTestDevice, RussianWords) {
    // Takes over from the fixture's English scope for the rest of this test.
    test::LanguageScope russian(app::Language::Russian);
    SimRig rig(test::setupFor(71));
    rig.device.faults().ioOpenInputs = inputBit(4);
    // The two spaces are expected: the Russian line for type 71 keeps the spaces on both sides of
    // the left-out number, unlike the English one.
    EXPECT_EQ(run(rig), (std::vector<std::string>{"Вход  замкнут (розовый)", "Тест НЕ пройден"}));
    SimRig good(test::setupFor(53));
    good.device.faults().ioShortedInputs = inputBit(1);
    EXPECT_EQ(run(good),
              (std::vector<std::string>{"Вход 1 разомкнут (желтый)", "Тест НЕ пройден"}));
}

}  // namespace
}  // namespace zr::eventlog
