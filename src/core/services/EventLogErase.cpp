/*
 * Erases the device's event log with a single register write, made only once unlock() has not
 * failed, and reports the unlock and the erase separately.
 */
#include "core/services/EventLogErase.h"

#include "core/app/Language.h"
#include "core/services/EventLogRecord.h"

namespace zr::services {

using app::tr2;
using namespace std::chrono_literals;

EraseLogResult eraseEventLog(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             const PasswordContext& password) {
    EraseLogResult r;
    r.unlock = unlock(link, clock, log, UnlockKind::Settings, password);
    if (r.unlock.failed()) return r;
    r.attempted = true;
    r.erased = link.writeOne(kRegEventLog, 1, 400ms).ok();
    if (r.erased)
        log.info(tr2("Журнал стерт", "Log cleared"));
    else
        log.error(tr2("Ошибка стирания журнала", "Error clearing the log"));
    // Runs after a failed erase as well, so a protection that was lifted for this write does not
    // stay off.
    if (r.unlock.mustRestore()) restoreProtection(link, clock);
    return r;
}

}  // namespace zr::services
