/*
 * Keeps the protection in one ProtectionState that the read, write and power-cycle handlers share.
 * A write to the command registers runs a command on that state, and the registers are then filled
 * again from it, so they only mirror it. The guards on settings, event log and card list ask the
 * same state at the moment of each write, so a command takes effect at once. An empty Refusal lets
 * an access through; a value is the exception code to answer with.
 */
#include "sim/ProtectionBehaviour.h"

#include <memory>
#include <string>

#include "core/config/ConfigRegisters.h"
#include "core/config/UserString.h"
#include "core/eventlog/EventLogRecord.h"
#include "core/platform/RandomSource.h"
#include "core/protection/ProtectionData.h"
#include "sim/DeviceRegisters.h"
#include "sim/ResponseKey.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

using namespace protection;

constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;
constexpr std::uint8_t kRefused = 0x04;
// The command registers span 0050 up to the end of the response key.
constexpr std::uint16_t kCommandRegisters =
    kRegRemoveByResponse + kKeyRegisters - kRegProtectionLevel;
constexpr std::uint16_t kCardRecordsFirst = 132;

using Refusal = std::optional<std::uint8_t>;

// At level 0 the password and the request key are empty.
struct ProtectionState {
    std::uint16_t level = 0;
    std::string password;
    std::string requestKey;
    bool unlocked = false;

    // At level 1, locked(1) holds until the password is presented, while locked(2) is false and
    // the card list stays writable.
    bool locked(std::uint16_t fromLevel) const { return level >= fromLevel && !unlocked; }

    // Setting protection also locks it: the new password must be presented before the next
    // protected write. Each call makes a new request key of 32 hex digits.
    void protect(std::uint16_t newLevel, std::string newPassword) {
        level = newLevel;
        password = std::move(newPassword);
        unlocked = false;
        requestKey.clear();
        static const char* digits = "0123456789ABCDEF";
        for (int i = 0; i < 32; ++i)
            requestKey += digits[platform::RandomSource::system().below(16)];
    }

    void clear() {
        level = 0;
        password.clear();
        requestKey.clear();
        unlocked = false;
    }
};

// What the command registers show: the level at 0050, the request key at 0054..0063
// while protected, zeros everywhere else.
void showState(RegisterMemory& m, const ProtectionState& s) {
    // Zeros go in first, over the whole range, so that no earlier key stays readable after
    // protection is removed.
    m.setBytes(kRegProtectionLevel,
               std::vector<std::uint8_t>(std::size_t{kCommandRegisters} * 2, 0));
    m.setWord(kRegProtectionLevel, s.level);
    if (s.level != 0) m.setBytes(kRegRequestKey, encodeKey(s.requestKey));
}

// The start register and the exact register count together select the command. Both are needed, as
// the ranges overlap: the request key at 0054..0063 covers the starts of three commands.
Refusal runCommand(ProtectionState& s, std::uint16_t reg, std::span<const std::uint8_t> data) {
    const std::size_t registers = data.size() / 2;
    if (reg == kRegProtectionLevel && registers == kPresentRegisters) {
        // A wrong password also locks a device that was unlocked; without protection any password
        // is accepted.
        s.unlocked = s.level == 0 || decodePassword(data) == s.password;
        return s.unlocked ? Refusal() : Refusal(kRefused);
    }
    if (reg == kRegSetProtection && registers == kSetRegisters) {
        const auto set = decodeSetProtection(data);
        if (!set || set->level < 1 || set->level > 2) return kIllegalValue;
        if (s.locked(1)) return kRefused;  // the old password has not been removed
        s.protect(set->level, set->password);
        return {};
    }
    if (reg == kRegRemoveByPassword && registers == kRemoveRegisters) {
        // Being unlocked is not enough to remove protection: the password is compared again.
        if (s.level != 0 && decodePassword(data) != s.password) return kRefused;
        s.clear();
        return {};
    }
    if (reg == kRegRemoveByResponse && registers == kKeyRegisters) {
        // Without protection there is no request key that a response could match.
        if (s.level == 0 || !isResponseKeyFor(decodeKey(data), s.requestKey, supportSecret()))
            return kRefused;
        s.clear();
        return {};
    }
    if (reg == kRegRestoreProtection && registers == 1) {
        s.unlocked = false;
        return {};
    }
    return kIllegalAddress;
}

// Refuses a write while the device protects it: settings from level 1, the card list
// from level 2.
void guard(VirtualDevice& device, const std::shared_ptr<ProtectionState>& state,
           std::uint16_t first, std::uint16_t count, std::uint16_t fromLevel) {
    device.onWrite(
        first, count,
        [state, fromLevel](RegisterMemory&, std::uint16_t, std::span<const std::uint8_t>) {
            return state->locked(fromLevel) ? Refusal(kRefused) : Refusal();
        });
}

}  // namespace

void installProtectionBehaviour(VirtualDevice& device, const DeviceSetup& setup) {
    auto state = std::make_shared<ProtectionState>();
    if (setup.protectionLevel != 0) state->protect(setup.protectionLevel, setup.password);
    device.withMemory([&](RegisterMemory& m) {
        m.hold(kRegProtectionLevel, kCommandRegisters);
        showState(m, *state);
    });

    device.onRead(kRegProtectionLevel, kCommandRegisters,
                  [state](RegisterMemory& m, std::uint16_t reg, std::uint16_t) {
                      // Only a read that starts at the request key is refused; the level stays
                      // readable without protection.
                      if (reg == kRegRequestKey && state->level == 0) return Refusal(kRefused);
                      showState(m, *state);
                      return Refusal();
                  });
    device.onWrite(
        kRegProtectionLevel, kCommandRegisters,
        [state](RegisterMemory& m, std::uint16_t reg, std::span<const std::uint8_t> data) {
            const Refusal refusal = runCommand(*state, reg, data);
            if (!refusal) showState(m, *state);
            return refusal;
        });
    // Only the unlocking is lost with the power; level, password and request key stay.
    device.onPowerCycle([state](RegisterMemory&) { state->unlocked = false; });

    guard(device, state, config::kRegConfig,
          static_cast<std::uint16_t>(config::kFuelBlockBytes / 2), 1);
    guard(device, state, config::kRegUserString, config::kUserStringRegisters, 1);
    guard(device, state, eventlog::kRegEventLog, 1, 1);
    guard(device, state, kRegCardHeader, 4, 2);
    // Covers the registers from 132 up to the one before the event log, which has its own guard
    // from level 1.
    guard(device, state, kCardRecordsFirst, eventlog::kRegEventLog - kCardRecordsFirst, 2);
}

}  // namespace zr::sim
