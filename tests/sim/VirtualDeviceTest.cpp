/*
 * Checks the simulated device, the frame assembler and the pty line comparison by calling them
 * directly. The device tests build a request with the link builders, pass it to handleFrame() and
 * let link::validateAnswer() judge what comes back. Each test makes its own device, so hooks,
 * faults and register contents do not carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/link/ModbusFrame.h"
#include "sim/FrameAssembler.h"
#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"
#include "support/SimRig.h"

namespace zr::sim {
namespace {

using link::Bytes;

// A device that stays silent yields empty Bytes here, so validateAnswer() gets an empty frame to
// judge. Tests about silence itself call handleFrame() and look at the optional.
Bytes answerTo(VirtualDevice& d, const Bytes& request) { return d.handleFrame(request).value_or(Bytes{}); }

TEST(VirtualDevice, HoldsTheRegistersOfItsType) {
    VirtualDevice reader(test::setupFor(52));
    VirtualDevice fuel(test::setupFor(53));
    // The configuration block is 7 registers on a reader, 14 on a fuel controller.
    EXPECT_TRUE(link::validateAnswer(answerTo(fuel, link::buildReadRequest(0xF0, 0x32, 14)), 0xF0).ok());
    // The same 14-register read runs past the reader's 7 registers at 0x32, and must be refused as
    // a whole, not answered with a shorter block.
    EXPECT_EQ(link::validateAnswer(answerTo(reader, link::buildReadRequest(0xF0, 0x32, 14)), 0xF0).error,
              link::LinkError::ExceptionAnswer);
    // 0x02 is the Modbus exception for an illegal data address.
    EXPECT_EQ(link::validateAnswer(answerTo(reader, link::buildReadRequest(0xF0, 0x20, 2)), 0xF0).exceptionCode,
              0x02);
}

TEST(VirtualDevice, StaysSilentForOtherAddressesAndBrokenFrames) {
    VirtualDevice d(test::setupFor(52));
    EXPECT_FALSE(d.handleFrame(link::buildReadRequest(0xF1, 0x12, 1)));
    Bytes broken = link::buildReadRequest(0xF0, 0x12, 1);
    // A Modbus RTU read request is 8 bytes long, so index 7 is the last checksum byte. Address,
    // function and registers stay valid, and only the checksum can give the frame away.
    broken[7] ^= 1;
    EXPECT_FALSE(d.handleFrame(broken));
}

TEST(VirtualDevice, RefusingWriteHookKeepsTheOldContents) {
    VirtualDevice d(test::setupFor(53));
    d.onWrite(0x50, 5, [](RegisterMemory&, std::uint16_t, std::span<const std::uint8_t>) {
        return std::optional<std::uint8_t>(0x04);
    });
    // Ten bytes fill exactly the five registers from 0x50 that the hook covers.
    const Bytes password{1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    EXPECT_EQ(link::validateAnswer(answerTo(d, link::buildWriteRequest(0xF0, 0x50, password)), 0xF0).error,
              link::LinkError::ExceptionAnswer);
    // The block starts as zeros, so any password byte stored despite the refusal would show here.
    EXPECT_EQ(d.withMemory([](RegisterMemory& m) { return m.bytes(0x50, 5); }), Bytes(10, 0));
}

// A noisy line loses or spoils about the rate asked for, and the same answers for the
// same seed, so that a test that meets a fault meets it again on every run.
TEST(VirtualDevice, RateFaultsAreAsOftenAsAskedAndRepeatWithTheSeed) {
    // Each call builds a new device, so the draws start afresh from the seed and two runs can be
    // compared letter by letter.
    auto outcomes = [](std::uint32_t seed) {
        VirtualDevice d(test::setupFor(52));
        d.faults().loseRatePermille = 50;
        d.faults().corruptRatePermille = 50;
        d.faults().rateSeed = seed;
        std::string seen;  // per answer: o ok, l lost, c spoilt
        for (int i = 0; i < 4000; ++i) {
            const auto answer = d.handleFrame(link::buildReadRequest(0xF0, 0x12, 1));
            seen += !answer ? 'l' : link::validateAnswer(*answer, 0xF0).ok() ? 'o' : 'c';
        }
        // The device's own fault counter must agree with what the caller saw. A spoilt answer that
        // still passed validation would be noted as 'o' and break this sum.
        EXPECT_EQ(d.faults().rateFaultsMade.load(),
                  static_cast<int>(std::count(seen.begin(), seen.end(), 'l') +
                                   std::count(seen.begin(), seen.end(), 'c')));
        return seen;
    };
    const std::string first = outcomes(7);
    EXPECT_EQ(outcomes(7), first);
    EXPECT_NE(outcomes(8), first);
    // At 50 per mille, 4000 requests lose about 200. Only the remaining 3800 can be spoilt, which
    // gives 190. The limits lie more than five standard deviations (about 14 each) from these
    // means.
    const auto lost = std::count(first.begin(), first.end(), 'l');
    const auto spoilt = std::count(first.begin(), first.end(), 'c');
    EXPECT_GT(lost, 120);  // 200 expected
    EXPECT_LT(lost, 280);
    EXPECT_GT(spoilt, 110);  // 190 expected: the rates are drawn in turn
    EXPECT_LT(spoilt, 280);
}

TEST(FrameAssembler, CutsModbusAndLoaderFramesFromOneStream) {
    FrameAssembler a;
    const Bytes read = link::buildReadRequest(0x31, 0x12, 1);  // address 0x31 looks like a loader start
    const Bytes write = link::buildWriteRequest(0xF0, 0x32, Bytes{1, 2, 3, 4});
    const Bytes loader = link::buildLoaderRequest(0xFF, 0xFF, {}, 7);
    Bytes stream;
    for (const auto* f : {&read, &write, &loader}) stream.insert(stream.end(), f->begin(), f->end());
    // Five bytes are less than the 8-byte read request, so next() must hold them back and complete
    // the frame from the second push.
    a.push(std::span(stream).first(5));
    EXPECT_FALSE(a.next());
    a.push(std::span(stream).subspan(5));
    EXPECT_EQ(a.next(), read);
    EXPECT_EQ(a.next(), write);
    EXPECT_EQ(a.next(), loader);
    EXPECT_FALSE(a.next());
}

TEST(PtyEndpoint, EvenParityCannotBeToldFromNoParityOnAPty) {
    // The baud rate is equal in all three pairs, so the frame format alone decides.
    EXPECT_TRUE(PtyEndpoint::sameLine({9600, platform::FrameFormat::E1}, {9600, platform::FrameFormat::N1}));
    EXPECT_FALSE(PtyEndpoint::sameLine({9600, platform::FrameFormat::O1}, {9600, platform::FrameFormat::N1}));
    EXPECT_FALSE(PtyEndpoint::sameLine({9600, platform::FrameFormat::N2}, {9600, platform::FrameFormat::N1}));
}

}  // namespace
}  // namespace zr::sim
