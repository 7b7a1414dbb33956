// The loader's answers during flashing from outside: a whole flash of a small image with
// the fuzzer's bytes as everything the device sends back (header, block and restart
// answers, then the version reads), and the loader's own reading of image payloads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/Log.h"
#include "core/firmware/Flashing.h"
#include "core/firmware/LoaderExchange.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/ModbusLink.h"

namespace {

using namespace zr;

// Replays the input as the device's side of the line: each read takes as many bytes as
// the next input byte says (at most what was asked for), then that many bytes.
class ScriptedLine final : public platform::Transport {
  public:
    explicit ScriptedLine(std::span<const std::uint8_t> script) : script_(script) {}
    bool isOpen() const override { return true; }
    void purge() override {}
    bool write(std::span<const std::uint8_t>) override { return true; }
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
        if (script_.empty()) return 0;
        const std::size_t n =
            std::min({std::size_t{script_[0]}, buffer.size(), script_.size() - 1});
        std::copy_n(script_.begin() + 1, n, buffer.begin());
        script_ = script_.subspan(n + 1);
        return n;
    }

  private:
    std::span<const std::uint8_t> script_;
};

struct NoSleep final : platform::Clock {
    void sleepFor(platform::Millis) override {}
};

struct NoProgress final : firmware::FlashProgress {
    void start(int) override {}
    void step(int) override {}
    void end() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ScriptedLine line(input);
    link::ModbusLink modbus(line);
    modbus.setAddress(0xF0);
    NoSleep clock;
    app::NullLog log;
    NoProgress progress;
    link::LinkState state;
    state.deviceConnected = true;
    const firmware::SelectedImage image{"DOZE-01.30", std::nullopt, link::Bytes(1100, 0x5A)};
    const auto result = firmware::flashImage(modbus, clock, log, progress, state, &image);
    if (result.updated() && !result.newVersion) __builtin_trap();

    ScriptedLine probeLine(input);
    firmware::LoaderExchange loader(probeLine, clock);
    firmware::probeLoader(loader);
    firmware::parseImageHeader(input);
    firmware::parseImageBlock(input);
    return 0;
}
