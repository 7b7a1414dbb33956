/*
 * Checks Modbus RTU frames from both ends: the requests the program sends, the parsing of those
 * requests, and the validation of answers. Frames are made by the builders and then cut or altered
 * to provoke one particular error each. A failed validation reports its reason and hands over no
 * data, so callers can rely on the data being empty whenever there is an error.
 */
#include <gtest/gtest.h>

#include "core/link/ModbusFrame.h"

namespace zr::link {
namespace {

TEST(ModbusFrame, ReadRequestLayout) {
    // Register and count go high byte first, but the CRC goes low byte first, as Modbus RTU lays
    // down.
    EXPECT_EQ(buildReadRequest(0x01, 0x0000, 1), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
}

TEST(ModbusFrame, WriteRequestCarriesCountAndByteCount) {
    const Bytes data{0x12, 0x34, 0xAB, 0xCD};
    const Bytes frame = buildWriteRequest(0xF0, 0x0032, data);
    // Seven header bytes and two CRC bytes surround the data. Registers hold two bytes each, so
    // four data bytes give a count of 2 and a byte count of 4.
    ASSERT_EQ(frame.size(), 9u + data.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 7), (Bytes{0xF0, 0x10, 0x00, 0x32, 0x00, 0x02, 0x04}));
    const auto request = parseRequest(frame);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reg, 0x0032);
    EXPECT_EQ(request->count, 2);
    EXPECT_EQ(request->data, data);
}

TEST(ModbusFrame, ValidReadAnswerGivesItsDataBytes) {
    const Bytes answer = buildReadAnswer(0xF0, Bytes{0x05, 0x34});
    const auto check = validateAnswer(answer, 0xF0);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(Bytes(check.data.begin(), check.data.end()), (Bytes{0x05, 0x34}));
    // A write answer has no byte-count field; its data is six bytes long here, although the answer
    // speaks of 7 registers.
    EXPECT_EQ(validateAnswer(buildWriteAnswer(0xF0, 0x32, 7), 0xF0).data.size(), 6u);
}

struct BadAnswer {
    const char* name;
    Bytes answer;
    LinkError expected;
};

TEST(ModbusFrame, RejectsAnswersThatDoNotValidate) {
    Bytes badCrc = buildReadAnswer(0xF0, Bytes{1, 2});
    badCrc.back() ^= 0x01;
    Bytes overstated = buildReadAnswer(0xF0, Bytes{1, 2, 3, 4});
    // The CRC is left stale, yet ShortAnswer is expected: length has to be checked before the CRC,
    // or this case would report BadCrc.
    overstated[2] = 6;  // claims two bytes more than arrived
    Bytes cut = buildReadAnswer(0xF0, Bytes{1, 2, 3, 4});
    cut.resize(cut.size() - 1);
    Bytes writeShort = buildWriteAnswer(0xF0, 0x32, 1);
    // A whole write answer is eight bytes, so this one lacks its last CRC byte.
    writeShort.resize(7);
    const BadAnswer cases[] = {
        {"exception answer", buildExceptionAnswer(0xF0, 0x03, 0x02), LinkError::ExceptionAnswer},
        {"foreign address", buildReadAnswer(0xF1, Bytes{1, 2}), LinkError::ForeignAddress},
        {"bad crc", badCrc, LinkError::BadCrc},
        {"byte count larger than data", overstated, LinkError::ShortAnswer},
        {"cut short", cut, LinkError::ShortAnswer},
        {"write answer short", writeShort, LinkError::ShortAnswer},
        {"other function", buildFrame(0xF0, 0x04, Bytes{2, 0, 0}), LinkError::UnexpectedFunction},
        {"nothing", Bytes{}, LinkError::NoAnswer},
    };
    for (const auto& c : cases) {
        const auto check = validateAnswer(c.answer, 0xF0);
        EXPECT_EQ(check.error, c.expected) << c.name;
        EXPECT_TRUE(check.data.empty()) << c.name;
    }
    // The function code passed here already has its high bit set, and the answer still counts as
    // an exception.
    EXPECT_EQ(validateAnswer(buildExceptionAnswer(0xF0, 0x83, 0x02), 0xF0).exceptionCode, 0x02);
}

TEST(ModbusFrame, RequestLengthIsKnownFromTheHeader) {
    EXPECT_FALSE(requestFrameLength(Bytes{0xF0}));
    EXPECT_EQ(requestFrameLength(Bytes{0xF0, 0x03}), 8u);
    // A write request's length depends on its seventh byte, the byte count. Six bytes are
    // therefore not enough, and with a count of 4 the total is 7 + 4 + 2 = 13.
    EXPECT_FALSE(requestFrameLength(Bytes{0xF0, 0x10, 0, 0, 0, 2}));
    EXPECT_EQ(requestFrameLength(Bytes{0xF0, 0x10, 0, 0, 0, 2, 4}), 13u);
    Bytes corrupt = buildReadRequest(1, 2, 3);
    corrupt[3] ^= 0x40;
    EXPECT_FALSE(parseRequest(corrupt));
}

TEST(ModbusFrame, SwapPairsLeavesAnOddLastByte) {
    Bytes data{1, 2, 3, 4, 5};
    swapPairs(data);
    EXPECT_EQ(data, (Bytes{2, 1, 4, 3, 5}));
}

}  // namespace
}  // namespace zr::link
