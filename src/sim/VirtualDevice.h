#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/link/LoaderFrame.h"
#include "core/link/ModbusFrame.h"
#include "core/platform/LineSettings.h"
#include "sim/Faults.h"
#include "sim/RegisterMemory.h"

namespace zr::sim {

class CardMemory;
class EventLog;

struct DeviceSetup {
    std::uint8_t typeCode = 52;
    std::uint8_t caps = 0x01;
    std::uint32_t serial = 123456;
    std::string version = "VAZA-2.17";
    std::uint8_t address = 0xF0;
    platform::LineSettings line{19200, platform::FrameFormat::N1};
    // Fuel controllers: protection as the device starts with it (level 0 has no password).
    std::uint16_t protectionLevel = 0;
    std::string password;
    // Stuck in its firmware loader: only loader frames are answered.
    bool inLoader = false;
    // The device's own time to answer once a request is in, in milliseconds: on a line
    // of several devices each has its own.
    int latencyMs = 0;
};

// A device of any served type as the line sees it: its register memory, its address,
// its own line settings, and its behaviour. Safe to use from the serving thread and a
// test thread at once.
class VirtualDevice {
public:
    explicit VirtualDevice(const DeviceSetup& setup);

    // Behaviour behind a range of registers. A write hook runs after the bytes are stored
    // and may refuse with an exception code, which puts the old bytes back. A read hook
    // may fill the bytes before they are sent, or refuse. Both run with the device locked.
    using WriteHook = std::function<std::optional<std::uint8_t>(RegisterMemory&, std::uint16_t reg,
                                                                std::span<const std::uint8_t> data)>;
    using ReadHook = std::function<std::optional<std::uint8_t>(RegisterMemory&, std::uint16_t reg,
                                                               std::uint16_t count)>;
    void onWrite(std::uint16_t first, std::uint16_t count, WriteHook hook);
    void onRead(std::uint16_t first, std::uint16_t count, ReadHook hook);
    // The firmware loader's frames (flashing, the search probe); silent without a handler.
    using LoaderHandler = std::function<std::optional<link::Bytes>(const link::LoaderRequest&)>;
    void onLoaderFrame(LoaderHandler handler);
    // Runs when the device is switched off and on again (powerCycle), with the device
    // locked: settings that take effect only at start-up apply here.
    using PowerCycleHook = std::function<void(RegisterMemory&)>;
    void onPowerCycle(PowerCycleHook hook);
    // Switches the device off and on: a new speed or frame format takes effect.
    void powerCycle();

    // Answers one whole request frame as the device would; nullopt for silence (another
    // address, a bad CRC, the cable pulled).
    std::optional<link::Bytes> handleFrame(std::span<const std::uint8_t> frame);

    std::uint8_t address() const;
    void setAddress(std::uint8_t address);
    platform::LineSettings lineSettings() const;
    void setLineSettings(const platform::LineSettings& line);
    int latencyMs() const { return latencyMs_; }
    void setLatencyMs(int ms) { latencyMs_ = ms; }
    std::uint8_t typeCode() const { return setup_.typeCode; }
    // What the device is now: its type, version, address, line settings, protection.
    DeviceSetup setup() const;

    // Direct access for tests and behaviours, under the device lock.
    template <typename F>
    auto withMemory(F&& f) {
        std::lock_guard lock(mutex_);
        return f(memory_);
    }

    // In its firmware loader the device answers loader frames only, never Modbus.
    bool inLoader() const { return inLoader_; }
    void setInLoader(bool inLoader) { inLoader_ = inLoader; }

    Faults& faults() { return faults_; }
    // The card lists, once the device's behaviours are installed (sim/CardMemory.h).
    std::shared_ptr<CardMemory> cardMemory() const;
    void setCardMemory(std::shared_ptr<CardMemory> memory);
    // A fuel controller's event log, once its behaviours are installed (sim/EventLog.h).
    std::shared_ptr<EventLog> eventLog() const;
    void setEventLog(std::shared_ptr<EventLog> log);
    // Answers sent so far.
    int answerCount() const;
    // The addresses of the Modbus requests that reached the device, in order (whoever
    // they were for): what a search tried at the device's line settings.
    std::vector<std::uint8_t> requestAddresses() const;

private:
    struct Hook {
        std::uint16_t first;
        std::uint16_t count;
        WriteHook write;
        ReadHook read;
    };

    std::optional<link::Bytes> answerModbus(const link::Request& request);
    link::Bytes applyFaults(link::Bytes answer);
    // The bytes a write stores: `data`, but `before` where the ignoreWrites fault keeps
    // registers as they were.
    link::Bytes keptByFault(std::uint16_t reg, std::span<const std::uint8_t> data,
                            std::span<const std::uint8_t> before);
    // Draws the next number of the rate faults' sequence: true for `permille` in 1000.
    bool rateHit(int permille);

    // Recursive: behaviours run with the device locked and may change its address.
    mutable std::recursive_mutex mutex_;
    DeviceSetup setup_;
    RegisterMemory memory_;
    std::vector<Hook> hooks_;
    LoaderHandler loader_;
    std::vector<PowerCycleHook> powerCycleHooks_;
    Faults faults_;
    std::atomic<bool> inLoader_{false};
    std::atomic<int> latencyMs_{0};
    std::shared_ptr<CardMemory> cardMemory_;
    std::shared_ptr<EventLog> eventLog_;
    int answers_ = 0;
    std::vector<std::uint8_t> requestAddresses_;
};

}  // namespace zr::sim
