// Provisioning several lines at once with zrctl: 4 simulated lines of 3 fuel controllers
// each, at 115200 bit/s 8N1 with wire time emulated, every device given a configuration,
// an identifier and a 1000-card list, then read back and checked. The time of all four
// lines together (--ports, one device thread per line) against one line alone; the target
// is at most 1.2 times. Each run writes a profile that differs from what the devices hold,
// so every run writes everything.
// Run by hand: build/bench/fleet_bench
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/cards/CardCells.h"
#include "core/cards/CardListFile.h"
#include "core/platform/AtomicFile.h"
#include "sim/SimLine.h"
#include "sim/SimOptions.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using namespace zr;
using Seconds = std::chrono::duration<double>;

constexpr int kLines = 4;
constexpr int kCards = 1000;
const std::vector<std::uint8_t> kAddresses = {0xD0, 0xD1, 0xD2};

std::vector<sim::DeviceSetup> lineOfThree(int line) {
    std::vector<sim::DeviceSetup> setups;
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
        sim::DeviceSetup s;
        s.typeCode = i == 1 ? 64 : 53;
        s.version = sim::defaultVersion(s.typeCode);
        s.address = kAddresses[i];
        s.serial = 200000u + static_cast<std::uint32_t>(line * 10 + i);
        s.line = {115200, platform::FrameFormat::N1};
        setups.push_back(s);
    }
    return setups;
}

// A profile and its card list; `variant` makes every field and card differ from the
// other variant.
void writeProfile(const test::TempDir& dir, const std::string& name, int variant) {
    cards::CardList list;
    for (int i = 0; i < kCards; ++i) {
        cards::TInfoRow card;
        card.number = 0x100000u + static_cast<std::uint64_t>(variant * 50000 + i);
        card.format = 1;
        card.limit = 10 + variant;
        list.push_back(card);
    }
    platform::writeFileAtomically(dir.file(name + ".csv"),
                                  cards::writeCardListFile(cards::cardColumnTitles(), list));
    const std::string profile =
        "DevMode=" + std::to_string(1 + variant) + "\nPeriod_Off=" + std::to_string(20 + variant) +
        "\nUserString=Station " + std::to_string(variant) + "\nCardList=" + name + ".csv\n";
    platform::writeFileAtomically(dir.file(name + ".txt"), profile);
}

double provision(const std::vector<std::string>& ports, const std::string& profile, bool& ok) {
    std::string list;
    for (const auto& p : ports) list += (list.empty() ? "" : ",") + p;
    const std::vector<std::string> args = {"--port", ports[0],  "--baud",    "115200", "--lang",
                                           "en",     "--json",  "provision", profile,  "--ports",
                                           list,     "--addrs", "D0,D1,D2"};
    const auto start = std::chrono::steady_clock::now();
    const test::ProgramResult r = test::runProgram(ZR_ZRCTL_PATH, args);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    const std::size_t verified = [&] {
        std::size_t n = 0;
        for (std::size_t at = r.out.find("\"verified\""); at != std::string::npos;
             at = r.out.find("\"verified\"", at + 1))
            ++n;
        return n;
    }();
    // One "verified" per device line, and the summary names the count once more.
    if (r.exitCode != 0 || verified < ports.size() * kAddresses.size()) {
        std::fprintf(stderr, "zrctl exit %d\n%s\n%s\n", r.exitCode, r.out.c_str(), r.err.c_str());
        ok = false;
    }
    return took;
}

}  // namespace

int main() {
    std::vector<std::unique_ptr<sim::SimLine>> lines;
    std::vector<std::string> ports;
    for (int i = 0; i < kLines; ++i) {
        lines.push_back(
            std::make_unique<sim::SimLine>(lineOfThree(i), sim::PtyEndpoint::Options{"", true}));
        ports.push_back(lines.back()->endpoint->path());
    }
    test::TempDir dir;
    writeProfile(dir, "a", 0);
    writeProfile(dir, "b", 1);
    bool ok = true;
    const double first = provision({ports[0]}, dir.file("a.txt"), ok);
    const double all = provision(ports, dir.file("b.txt"), ok);
    const double second = provision({ports[1]}, dir.file("a.txt"), ok);
    const double one = (first + second) / 2;
    std::printf("provision, %d devices a line, %d cards each, 115200 bit/s with wire time\n",
                static_cast<int>(kAddresses.size()), kCards);
    std::printf("  one line alone      %7.2f s  (%.2f s, %.2f s)\n", one, first, second);
    std::printf("  %d lines at once     %7.2f s\n", kLines, all);
    std::printf("  ratio               %7.3f  (target <= 1.200)\n", all / one);
    return ok ? 0 : 1;
}
