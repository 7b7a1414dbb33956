// The line scan's ranges as typed: what each text gives, in its order, each once; what a
// bad item is told.
#include <gtest/gtest.h>

#include "core/session/LineScan.h"
#include "core/session/ScanPlanText.h"
#include "support/LanguageScope.h"

namespace zr::session {
namespace {

using platform::FrameFormat;

// Addresses keep the order they are typed in and a repeat is dropped: in "F0-F2,F1,F0-F3" the last
// range adds only F3. A range up to FF is worth a case because an 8-bit counter would wrap to 00
// there.
TEST(ScanPlanText, AddressRangesInTheirOrderEachOnce) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> addresses;
        // The list written back: neighbouring addresses are folded into a range, and a single one
        // is printed alone in two capital digits, so "1" comes back as "01".
        const char* back;
    } cases[] = {
        {"F0-F3,D0-D1", {0xF0, 0xF1, 0xF2, 0xF3, 0xD0, 0xD1}, "F0-F3,D0-D1"},
        {"f9,1,d0-d0", {0xF9, 0x01, 0xD0}, "F9,01,D0"},
        {"F0-F2,F1,F0-F3", {0xF0, 0xF1, 0xF2, 0xF3}, "F0-F3"},
        {"FE-FF,01", {0xFE, 0xFF, 0x01}, "FE-FF,01"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto a = parseScanAddresses(c.text, error);
        ASSERT_TRUE(a) << c.text << ": " << error;
        EXPECT_EQ(*a, c.addresses) << c.text;
        EXPECT_EQ(scanAddressesText(*a), c.back);
    }
    // Address 00 is left out, being the broadcast address.
    EXPECT_EQ(scanAddressesText(ScanPlan::everything().addresses), "01-FF");
}

TEST(ScanPlanText, BadItemsAreNamedWithWhatIsAllowed) {
    test::LanguageScope english{app::Language::English};
    // The quoted part is the item at fault, not the whole list: "F0," fails on the empty item
    // after the comma. Spaces are not trimmed, so " 9600" is refused.
    const struct {
        const char* text;
        int which;  // 0 addresses, 1 speeds, 2 formats
        const char* error;
    } cases[] = {
        {"", 0, "an empty list"},
        {"F0,", 0, "\"\": an address is one or two hexadecimal digits"},
        {"F0-", 0, "\"F0-\": an address is"},
        {"100", 0, "\"100\": an address is"},
        {"+1", 0, "\"+1\": an address is"},
        {"F0-F1-F2", 0, "\"F0-F1-F2\": an address is"},
        {"0-5", 0, "\"0-5\": 00 is the broadcast address, which no device answers"},
        {"F8-F0", 0, "\"F8-F0\": a range goes from the lower address to the higher"},
        {"9600,4800", 1, "\"4800\": the speed is 9600, 19200, 38400, 57600 or 115200"},
        {" 9600", 1, "\" 9600\": the speed is"},
        {"8N1,8X1", 2, "\"8X1\": the format is 8N1, 8N2, 8O1 or 8E1"},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool parsed = c.which == 0   ? parseScanAddresses(c.text, error).has_value()
                            : c.which == 1 ? parseScanSpeeds(c.text, error).has_value()
                                           : parseScanFormats(c.text, error).has_value();
        EXPECT_FALSE(parsed) << c.text;
        // Searching with rfind from position 0 can match only at the start, so this checks how the
        // message begins.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(ScanPlanText, SpeedsAndFormatsInTheirOrderEachOnce) {
    std::string error;
    // An optional equals the vector only when it holds a value, so a refused list would fail here
    // too.
    EXPECT_EQ(parseScanSpeeds("115200,9600,115200", error), (std::vector<int>{115200, 9600}));
    EXPECT_EQ(parseScanFormats("8e1,8-N-1,8E1", error),
              (std::vector<FrameFormat>{FrameFormat::E1, FrameFormat::N1}));
}

}  // namespace
}  // namespace zr::session
