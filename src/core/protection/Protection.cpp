/*
 * Opens a protected device for one write and locks it again afterwards. unlock reads the level,
 * picks a password from the field or the record file, presents it and reports through its outcome
 * whether the caller may write; after the write the caller calls restoreProtection when
 * mustRestore() says so. No state is kept here between calls: the current password travels in the
 * context and comes back in the result.
 */
#include "core/protection/Protection.h"

#include "core/app/Language.h"
#include "core/protection/PasswordFiles.h"
#include "core/protection/ProtectionData.h"

namespace zr::protection {

using app::tr2;
using namespace std::chrono_literals;

namespace {

constexpr auto kCommandPause = 20ms;

bool holdsPassword(const std::string& field) {
    return field.size() == kPasswordLength;
}

// False covers a refusal and a missing answer alike; unlock treats both the same.
bool presentPassword(link::ModbusLink& link, platform::Clock& clock, const std::string& password) {
    clock.sleepFor(kCommandPause);
    return link
        .writeRegisters(kRegProtectionLevel, encodePresentPassword(password), kPresentTimeout)
        .ok();
}

// Level 1 guards settings but not the card list; level 2 guards both.
bool protects(UnlockKind kind, std::uint16_t level) {
    return kind == UnlockKind::Settings ? level != 0 : level > 1;
}

}  // namespace

std::optional<std::uint16_t> readProtectionLevel(link::ModbusLink& link, platform::Clock& clock) {
    clock.sleepFor(kCommandPause);
    std::uint16_t level = 0;
    if (!link.readOne(kRegProtectionLevel, kLevelReadTimeout, level).ok()) return std::nullopt;
    return level;
}

// With a record file and a full field the result is currentPassword, not the field's text;
// passwordFieldLeft is what makes a full field current. Without a record file the field itself is
// used, or an empty string when it is not full.
ResolvedPassword resolvePassword(const PasswordContext& c) {
    const auto recorded = readRecordFile(c.passwordFolder, c.serial);
    if (recorded) return {true, holdsPassword(c.passwordField) ? c.currentPassword : *recorded};
    return {false, holdsPassword(c.passwordField) ? c.passwordField : std::string()};
}

UnlockResult unlock(link::ModbusLink& link, platform::Clock& clock, app::Log& log, UnlockKind kind,
                    const PasswordContext& c) {
    UnlockResult result;
    result.currentPassword = c.currentPassword;
    if (!c.protectionSupported) return result;

    result.levelRead = readProtectionLevel(link, clock);
    // levelRead stays empty after a failed read, so the caller can still tell that from a level of
    // 0.
    const std::uint16_t level = result.levelRead.value_or(0);
    result.outcome = level;
    if (!protects(kind, level)) return result;

    const ResolvedPassword resolved = resolvePassword(c);
    result.currentPassword = resolved.currentPassword;
    if (!resolved.found && !holdsPassword(c.passwordField)) {
        log.error(
            tr2("Введите пароль на вкладке защиты", "Enter the password on the Protection tab"));
        result.outcome = -1;
        return result;
    }
    if (!presentPassword(link, clock, result.currentPassword)) {
        log.error(tr2("Пароль не верный", "Invalid password"));
        result.outcome = -1;
        return result;
    }
    // A password typed in the field that the device took is kept for next time; one the
    // device refused is not, or the record would hold a wrong password.
    if (!resolved.found && savePasswordFiles(c.passwordFolder, c.serial, result.currentPassword,
                                             clock.wallNow(), log) == PasswordRecord::Failed) {
        // The outcome stays positive: the device is unlocked, so the write may go on and only the
        // record is missing.
        result.passwordNotRecorded = true;
        log.error(tr2("Пароль принят прибором, но не записан в файл ",
                      "The device took the password, but it was not recorded in ") +
                  utf8Of(recordFilePath(c.passwordFolder, c.serial)));
    }
    return result;
}

void restoreProtection(link::ModbusLink& link, platform::Clock& clock) {
    clock.sleepFor(kCommandPause);
    link.writeOne(kRegRestoreProtection, 0, kRestoreTimeout);
}

}  // namespace zr::protection
