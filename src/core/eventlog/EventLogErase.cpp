/*
 * Sends the erase as one register write between an unlock and a relock. The result tells a failed
 * unlock, where attempted stays false, from a failed write, where attempted is true and erased is
 * false.
 */
#include "core/eventlog/EventLogErase.h"

#include "core/app/Language.h"
#include "core/eventlog/EventLogRecord.h"

namespace zr::eventlog {

using app::tr2;
using namespace std::chrono_literals;

EraseLogResult eraseEventLog(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             const protection::PasswordContext& password) {
    EraseLogResult r;
    r.unlock = protection::unlock(link, clock, log, protection::UnlockKind::Settings, password);
    if (r.unlock.failed()) return r;
    r.attempted = true;
    r.erased = link.writeOne(kRegEventLog, 1, 400ms).ok();
    if (r.erased)
        log.info(tr2("Журнал стерт", "Log cleared"));
    else
        log.error(tr2("Ошибка стирания журнала", "Error clearing the log"));
    // Runs after a failed write too, because the unlock took effect either way.
    if (r.unlock.mustRestore()) protection::restoreProtection(link, clock);
    return r;
}

}  // namespace zr::eventlog
