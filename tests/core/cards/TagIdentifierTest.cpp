/*
 * Checks the text and arithmetic of tag identifiers, whose upper part is shown in two digits and
 * whose low 16 bits are the serial part, shown in five. It also covers how a typed serial is
 * corrected and read.
 */
#include <gtest/gtest.h>

#include "core/cards/TagIdentifier.h"

namespace zr::cards {
namespace {

TEST(TagIdentifier, DisplayShowsBothPartsOrDashes) {
    EXPECT_EQ(tagDisplayText(79u * 65536 + 1), "79 00001");
    EXPECT_EQ(tagDisplayText(78u * 65536), "78 00000");
    EXPECT_EQ(tagDisplayText(5u * 65536 + 65535), "05 65535");
    // An identifier of 0 stands for no tag and shows dashes after 79.
    EXPECT_EQ(tagDisplayText(0), "79  - - - - -");
    EXPECT_EQ(tagReadText(79u * 65536 + 42), "Считана магнитная метка <- 79 00042");
}

TEST(TagIdentifier, SerialPartStepsAndReportedSerial) {
    EXPECT_EQ(nextSerialPart(7), 8);
    EXPECT_EQ(nextSerialPart(65534), 65535);
    // The step after 65535 skips 0 and returns to 1.
    EXPECT_EQ(nextSerialPart(65535), 1);
    EXPECT_EQ(serialPartText(8), "00008");
    EXPECT_EQ(serialPartText(65535), "65535");
    // The reported serial joins the parts in decimal: 79 * 100000 + 42 = 7900042.
    EXPECT_EQ(reportedSerial(42), 7900042u);
    EXPECT_EQ(reportedSerial(65535), 7965535u);
}

// An empty correction means the text may stay as typed. Correction and reading are separate, so
// 99999 read without correction gives 99999 - 65536 = 34463.
TEST(TagIdentifier, FieldRules) {
    const struct {
        const char* text;
        std::optional<std::string> corrected;
        std::optional<std::uint16_t> value;
    } cases[] = {
        {"99999", "65535", 34463},  // uncorrected, the value is taken as 16 bits
        {"65536", "65535", 0},
        {"65535", std::nullopt, 65535},
        {"00000", "00001", 0},
        {"00007", std::nullopt, 7},
        {"0000", std::nullopt, 0},  // the rule waits for the fifth character
        {"7", std::nullopt, 7},
        {"", std::nullopt, std::nullopt},
        {"12a45", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(correctedSerialText(c.text), c.corrected) << c.text;
        EXPECT_EQ(serialPartOf(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace zr::cards
