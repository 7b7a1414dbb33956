/*
 * Carries out the protection page's commands on the device. Each first checks its input and
 * returns early, with a logged reason, when there is nothing to send; otherwise one exchange is
 * sorted into done, refused or unanswered, and the result carries what the page should show next.
 * Removal by password reads the level from the device itself, while the two key commands rely on
 * the level the caller passes. The password files are written only when protection is set;
 * removing it leaves them as they are.
 */
#include "core/protection/ProtectionCommands.h"

#include "core/app/Language.h"
#include "core/platform/Cp1251.h"
#include "core/protection/PasswordFiles.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionData.h"

namespace zr::protection {

using app::tr2;

namespace {

// Refused means that the device did answer, but not with success; without an answer it is
// NoAnswer, which report passes over in silence.
CommandOutcome outcomeOf(const link::Exchange& ex) {
    if (ex.ok()) return CommandOutcome::Done;
    return ex.answered() ? CommandOutcome::Refused : CommandOutcome::NoAnswer;
}

void reportNotProtected(app::Log& log) {
    log.error(tr2("Защита не установлена", "Protection is not enabled"));
}

void reportEnterPassword(app::Log& log) {
    log.error(tr2("Введите пароль", "Enter the password"));
}

// One line about how a command ended; silence is not reported.
void report(app::Log& log, CommandOutcome outcome, const std::string& done,
            const std::string& refused) {
    if (outcome == CommandOutcome::Done) log.success(done);
    if (outcome == CommandOutcome::Refused) log.error(refused);
}

// The page after protection was removed: no level, the set button usable again.
void markRemovedWhenDone(ProtectionCommandResult& r) {
    // After a refusal or silence the fields keep what the command put there before, such as the
    // level removeProtection has just read.
    if (!r.done()) return;
    r.levelItem = 0;
    r.setButtonEnabled = true;
}

}  // namespace

ProtectionCommandResult setProtection(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                      const SetProtectionInput& in) {
    ProtectionCommandResult r;
    // Also keeps the cast below in range: an item of -1 would turn into level 65535.
    if (in.levelItem <= 0) {
        log.error(tr2("Задайте уровень защиты", "Set the protection level"));
        return r;
    }
    if (in.currentPassword.size() != kPasswordLength) {
        reportEnterPassword(log);
        return r;
    }
    const auto data =
        encodeSetProtection(static_cast<std::uint16_t>(in.levelItem), in.currentPassword);
    r.outcome = outcomeOf(link.writeRegisters(kRegSetProtection, data, kSetTimeout));
    report(log, r.outcome, tr2("Защита установлена", "Protection enabled"),
           tr2("Старый пароль не сброшен", "Old password was not cleared"));
    // Saved only after the device has confirmed; otherwise the record file could hold a password
    // the device never took, and unlock would present it later.
    if (r.done()) {
        r.setButtonEnabled = false;
        if (savePasswordFiles(in.passwordFolder, in.serial, in.currentPassword, clock.wallNow(),
                              log) == PasswordRecord::Failed) {
            // The outcome remains Done, since the device is protected; the flag tells the caller
            // that the password is not on file. A folder that is not set or does not exist raises
            // neither flag nor message.
            r.passwordNotRecorded = true;
            const std::string path = utf8Of(recordFilePath(in.passwordFolder, in.serial));
            log.error(tr2("Пароль установлен в приборе, но не записан в файл ",
                          "The password was set on the device but not recorded in ") +
                      path);
        }
    }
    return r;
}

ProtectionCommandResult removeProtection(link::ModbusLink& link, platform::Clock& clock,
                                         app::Log& log, std::string_view passwordField,
                                         std::string_view currentPassword) {
    ProtectionCommandResult r;
    const auto level = readProtectionLevel(link, clock);
    if (level) {
        // Level 2 gives item 2 and a disabled set button; level 4 would give item 1, by the
        // remainder of 3.
        r.levelItem = levelItem(*level);
        r.setButtonEnabled = setButtonEnabled(*level);
    }
    if (level.value_or(0) == 0) {
        reportNotProtected(log);
        return r;
    }
    // The length is checked on the field, but what is sent is currentPassword, which
    // passwordFieldLeft fills from a full field.
    if (passwordField.size() != kPasswordLength) {
        reportEnterPassword(log);
        return r;
    }
    r.outcome = outcomeOf(link.writeRegisters(
        kRegRemoveByPassword, encodeRemovePassword(currentPassword), kRemoveTimeout));
    report(log, r.outcome, tr2("Защита снята", "Protection removed"),
           tr2("Пароль неверный", "Invalid password"));
    markRemovedWhenDone(r);
    return r;
}

ProtectionCommandResult readRequestKey(link::ModbusLink& link, app::Log& log, int level) {
    ProtectionCommandResult r;
    if (level == 0) {
        reportNotProtected(log);
        return r;
    }
    const link::Exchange ex = link.readExact(kRegRequestKey, kKeyRegisters, kRequestKeyTimeout);
    // Unlike the other commands this one logs neither success nor refusal, so the caller learns
    // the end from the outcome; the key is filled in only when the read succeeded.
    r.outcome = outcomeOf(ex);
    if (r.done()) r.requestKey = platform::cp1251ToUtf8(decodeKey(ex.data));
    return r;
}

ProtectionCommandResult removeWithResponseKey(link::ModbusLink& link, app::Log& log, int level,
                                              std::string_view responseKey) {
    ProtectionCommandResult r;
    if (level == 0) {
        reportNotProtected(log);
        return r;
    }
    // The response key takes the password's place here, so no password is needed or checked.
    r.outcome = outcomeOf(
        link.writeRegisters(kRegRemoveByResponse, encodeKey(responseKey), kResponseKeyTimeout));
    report(log, r.outcome, tr2("Защита сброшена хэшем", "Protection removed by hash"),
           tr2("Хэш неверный", "Invalid hash"));
    markRemovedWhenDone(r);
    return r;
}

}  // namespace zr::protection
