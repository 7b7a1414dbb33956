// The simulated magnetic-tag reader's tags, through the frames the program sends.
#include <gtest/gtest.h>

#include <thread>

#include "core/link/ModbusFrame.h"
#include "sim/Behaviours.h"
#include "sim/DeviceRegisters.h"
#include "sim/SimOptions.h"
#include "sim/TagBehaviour.h"
#include "support/SimRig.h"

namespace zr::sim {
namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure here ends
// only this helper, and the calling test runs on.
void writeTagRegister(VirtualDevice& device, std::uint16_t n) {
    // High byte first, the order Modbus uses for a register.
    const std::uint8_t data[] = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    ASSERT_TRUE(device.handleFrame(link::buildWriteRequest(device.address(), kRegTagId, data)));
}

TEST(SimTagReader, AWrittenSerialPartBecomesTheTagsIdentifier) {
    VirtualDevice device(test::setupFor(71));
    installBehaviours(device, platform::Clock::system());
    writeTagRegister(device, 5);  // no tag on the reader: no tag changes
    EXPECT_EQ(tagOnReader(device), 0u);
    presentTag(device);
    EXPECT_EQ(tagOnReader(device), kBlankTag);
    writeTagRegister(device, 65535);
    // The written value becomes the low 16 bits below a fixed upper part of 79: 79 * 65536 + 65535
    // = 5242879.
    EXPECT_EQ(tagOnReader(device), 79u * 65536 + 65535);
    removeTag(device);
    EXPECT_EQ(tagOnReader(device), 0u);
}

TEST(SimTagReader, TheTagCycleLaysBlankTagsOnAndTakesThemAway) {
    VirtualDevice device(test::setupFor(71));
    installBehaviours(device, platform::Clock::system());
    bool laid = false;
    bool taken = false;
    {
        TagCycle cycle(device, std::chrono::milliseconds(50));
        // Polls every 5 ms for up to 500 rounds, about 2.5 seconds, and stops early once both
        // changes were seen.
        for (int i = 0; i < 500 && !(laid && taken); ++i) {
            const auto tag = tagOnReader(device);
            laid = laid || tag == kBlankTag;
            // The reader is empty at the start too, so an empty reader counts as taken away only
            // after a blank tag was seen.
            taken = taken || (laid && tag == 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(laid && taken);

    std::string error;
    EXPECT_FALSE(parseSimOptions({"--tag-cycle", "500"}, error));  // a card reader has no tags
    EXPECT_EQ(error, "--tag-cycle needs --type 71");
    const auto options = parseSimOptions({"--type", "71", "--tag-cycle", "500"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->tagCycleMs, 500);
}

}  // namespace
}  // namespace zr::sim
