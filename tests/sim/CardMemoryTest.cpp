// The simulated device's card lists, frame by frame: record addressing, whole records
// only, the read-only old list, the surname register and the lost block answer.
#include <gtest/gtest.h>

#include "core/link/ModbusFrame.h"
#include "sim/Behaviours.h"
#include "sim/CardMemory.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"
#include "support/SimRig.h"

namespace zr::sim {
namespace {

using link::Bytes;

// Runs requests straight through a VirtualDevice with its behaviours installed, with no serial
// line between. The answer member keeps only the latest answer, since each send replaces it.
struct Device {
    Device() { installBehaviours(device, platform::Clock::system()); }
    link::AnswerCheck send(const Bytes& request) {
        // Silence becomes an empty frame here, so a caller of send cannot tell it from a malformed
        // answer. A test that expects silence calls handleFrame itself.
        answer = device.handleFrame(request).value_or(Bytes{});
        return link::validateAnswer(answer, 0xF0);
    }
    VirtualDevice device{test::setupFor(52)};
    Bytes answer;
};

// Fills every byte of a record with that record's number counted from first, so one byte tells
// which record was read. With first 10 and size 12, bytes 36 to 47 belong to record 3 and hold 13.
Bytes records(std::uint8_t first, std::size_t count, std::size_t size) {
    Bytes bytes(count * size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i / size);
    return bytes;
}

TEST(CardMemory, RecordKIsAddressedAtTheFirstRegisterPlusK) {
    Device d;
    ASSERT_TRUE(
        d.send(link::buildWriteRequest(0xF0, 132, records(10, 20, 12))).ok());  // records 0..19
    // Register 152 is 132 + 20: the address grows by one for each record, not by the six registers
    // a record occupies.
    ASSERT_TRUE(
        d.send(link::buildWriteRequest(0xF0, 152, records(30, 5, 12))).ok());  // records 20..24
    // Record 3 alone, at register 135: 6 registers of 12 bytes.
    const auto one = d.send(link::buildReadRequest(0xF0, 135, 6));
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(Bytes(one.data.begin(), one.data.end()), Bytes(12, 13));
    // Spans both writes: record 18 came from the first and holds 10 + 18 = 28, while record 20
    // starts at byte 24 and holds the second write's 30.
    const auto across = d.send(link::buildReadRequest(0xF0, 150, 4 * 6));  // records 18..21
    ASSERT_TRUE(across.ok());
    EXPECT_EQ(across.data[0], 28);
    EXPECT_EQ(across.data[12 * 2], 30);
    EXPECT_EQ(d.device.cardMemory()->records(false, 20, 1, 12), Bytes(12, 30));
}

TEST(CardMemory, SurnameRegisterSetsTheRecordSize) {
    Device d;
    // Value 1 in this register makes a record 32 bytes, or 16 registers, so the records written
    // next must have that size.
    ASSERT_TRUE(d.send(link::buildWriteRequest(0xF0, 0x2C, Bytes{0, 1})).ok());
    ASSERT_TRUE(d.send(link::buildWriteRequest(0xF0, 132, records(1, 3, 32))).ok());
    EXPECT_EQ(d.device.cardMemory()->records(false, 2, 1, 32), Bytes(32, 3));
    // 12-byte records are not whole records now.
    EXPECT_EQ(d.send(link::buildReadRequest(0xF0, 132, 6)).exceptionCode, 0x02);
    // Register 133 is record 1, so byte 32 of the answer is the first byte of record 2, which
    // holds 3.
    EXPECT_EQ(d.send(link::buildReadRequest(0xF0, 133, 2 * 16)).data[32], 3);
}

TEST(CardMemory, OldListIsReadOnlyAndTakesTheListAWriteReplaces) {
    Device d;
    const Bytes header{1, 0, 0, 0, 2, 0, 0xAB, 0xCD};
    ASSERT_TRUE(d.send(link::buildWriteRequest(0xF0, 132, records(7, 2, 12))).ok());
    ASSERT_TRUE(d.send(link::buildWriteRequest(0xF0, 104, header)).ok());
    // Writing the new header moves nothing to the old list; that shows only after the next record
    // write at 132.
    EXPECT_EQ(d.send(link::buildReadRequest(0xF0, 20104, 4)).data[0], 0xFF);  // erased before
    ASSERT_TRUE(d.send(link::buildWriteRequest(0xF0, 132, records(50, 1, 12))).ok());
    const auto old = d.send(link::buildReadRequest(0xF0, 20104, 4));
    EXPECT_EQ(Bytes(old.data.begin(), old.data.end()), header);
    // Both earlier records are in the old list although the new list brought only one. The first
    // argument picks the list: true for the old one, false for the current one.
    EXPECT_EQ(d.device.cardMemory()->records(true, 0, 2, 12), records(7, 2, 12));
    EXPECT_EQ(d.send(link::buildWriteRequest(0xF0, 20132, records(1, 1, 12))).exceptionCode, 0x02);
    EXPECT_EQ(d.send(link::buildWriteRequest(0xF0, 20104, header)).exceptionCode, 0x02);
}

TEST(CardMemory, OneBlockAnswerIsLostAndTheBlockStored) {
    Device d;
    // With 1, one block write is still answered and the next one gets no answer.
    d.device.faults().loseCardBlockAnswer = 1;
    EXPECT_TRUE(d.send(link::buildReadRequest(0xF0, 104, 4)).ok());  // the header is no block
    EXPECT_TRUE(d.send(link::buildWriteRequest(0xF0, 132, records(1, 1, 12))).ok());
    // The block is stored although no answer comes, so a sender must not read silence as proof
    // that nothing was written.
    EXPECT_FALSE(d.device.handleFrame(link::buildWriteRequest(0xF0, 133, records(2, 1, 12))));
    EXPECT_EQ(d.device.cardMemory()->records(false, 1, 1, 12), Bytes(12, 2));
    EXPECT_TRUE(d.send(link::buildReadRequest(0xF0, 132, 12)).ok());  // once only

    std::string error;
    const auto options = parseSimOptions({"--lose-card-block", "3"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->loseCardBlock, 3);
    EXPECT_FALSE(parseSimOptions({"--lose-card-block", "x"}, error));
}

}  // namespace
}  // namespace zr::sim
