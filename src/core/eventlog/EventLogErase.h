#pragma once

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::eventlog {

struct EraseLogResult {
    protection::UnlockResult unlock;
    bool attempted = false;  // the erase command went out
    bool erased = false;     // and the device took it
};

// "Очистить журнал": unlocks the device for a settings write when it protects them
// (nothing is sent when that fails), writes 1 to register 12000, reports the outcome and
// locks the device again when it was unlocked.
EraseLogResult eraseEventLog(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             const protection::PasswordContext& password);

}  // namespace zr::eventlog
