// Sending a command script to the simulated device: each line at its own address with
// its own time-out, reads reported in the answer form, and the first failed exchange
// ending the run at its line with nothing after it sent.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/config/ConfigRegisters.h"
#include "core/scripts/ScriptFile.h"
#include "core/scripts/ScriptRunner.h"
#include "core/config/UserString.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/SimRig.h"

namespace zr::scripts {
namespace {

using test::SimRig;

class Recorder final : public ScriptRunObserver {
  public:
    void commandDone(std::size_t done, std::size_t total) override {
        progress.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    void answerRead(const ScriptCommand& c, std::span<const std::uint8_t> data) override {
        answers.push_back(answerLine(c, data));
    }
    std::vector<std::string> progress;
    std::vector<std::string> answers;
};

std::vector<std::uint8_t> memory(SimRig& rig, std::uint16_t reg, std::uint16_t count) {
    return rig.device.withMemory([&](sim::RegisterMemory& m) { return m.bytes(reg, count); });
}

TEST(ScriptRun, WritesAndReadsAtTheLinesAddress) {
    SimRig rig(test::setupFor(53));
    rig.link.setAddress(0x01);  // whatever the link had: every line says its own
    const ParsedScript s = parseScript(
        "MODBUSOUT=f0,7FBC,4,1000,41424300;\r\n"
        "MODBUSOUT=f0,35,2,400,001e;\r\n"
        "MODBUSIN=f0,7FBC,4;\r\n"
        "MODBUSIN=F0,0035,2,001e;\r\n");
    ASSERT_TRUE(s.ok());
    Recorder r;
    test::NoSleepClock clock;
    const ScriptRunResult result = runScript(rig.link, clock, s.commands, r);
    EXPECT_TRUE(result.ok()) << result.failure->message;
    EXPECT_EQ(result.done, 4u);
    EXPECT_EQ(r.progress, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(r.answers, (std::vector<std::string>{"MODBUSIN=F0,7FBC,4,41424300;",
                                                   "MODBUSIN=F0,0035,2,001e;"}));
    EXPECT_EQ(memory(rig, 0x35, 1), (std::vector<std::uint8_t>{0x00, 0x1e}));
    EXPECT_EQ(rig.link.address(), 0x01);
}

TEST(ScriptRun, TheFirstFailedExchangeStopsTheRun) {
    test::LanguageScope english(app::Language::English);
    const struct {
        const char* failing;
        const char* message;
    } cases[] = {
        // Nobody listens at E1.
        {"MODBUSOUT=e1,35,2,100,0001;", "send error (no answer)"},
        // The old card list is read only.
        {"MODBUSOUT=f0,4ea4,12,400,000000000000000000000000;",
         "response error (exception answer 0x02)"},
        {"MODBUSIN=f0,0035,2,0002;", "the device answered 001e where the line expects 0002"},
    };
    for (const auto& c : cases) {
        SimRig rig(test::setupFor(53));
        const auto untouched = memory(rig, 0x36, 1);
        const ParsedScript s = parseScript(std::string("MODBUSOUT=f0,35,2,400,001e;\n") +
                                           c.failing + "\nMODBUSOUT=f0,36,2,400,0077;\n");
        ASSERT_TRUE(s.ok()) << c.failing;
        Recorder r;
        test::NoSleepClock clock;
        const ScriptRunResult result = runScript(rig.link, clock, s.commands, r);
        ASSERT_FALSE(result.ok()) << c.failing;
        EXPECT_EQ(result.failure->line, 2) << c.failing;
        EXPECT_EQ(result.failure->message, c.message);
        EXPECT_EQ(result.done, 1u);
        EXPECT_EQ(memory(rig, 0x36, 1), untouched) << c.failing;
    }
}

}  // namespace
}  // namespace zr::scripts
