// The writes that protection covers and the commands of the Protection page, against a
// device that answers whatever the fuzzer scripts (see support/ScriptedLine.h): a
// configuration save with its unlock, identifier string and restore, then the set,
// remove, request-key and response-key commands. The first byte picks the language, the
// family and the level to set.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/Language.h"
#include "core/config/ConfigWriter.h"
#include "core/link/DeviceType.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionCommands.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"
#include "support/FuzzCheck.h"
#include "support/NoSleepClock.h"
#include "support/ScriptedLine.h"

using namespace zr;

namespace {

// No password folder: nothing is recorded on disk while fuzzing.
protection::PasswordContext password() {
    return {true, "12345678", "12345678", "", 123456};
}

void checkCommand(const protection::ProtectionCommandResult& r) {
    if (r.levelItem) ZR_FUZZ_CHECK(*r.levelItem >= 0 && *r.levelItem < 3);
    ZR_FUZZ_CHECK_TEXT(r.requestKey);
    ZR_FUZZ_CHECK(r.requestKey.size() <= 3 * protection::kKeyLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    app::setLanguage(options & 1 ? app::Language::English : app::Language::Russian);
    const bool fuel = options & 2;
    fuzz::ScriptedLine line(std::span(data + 1, size - 1));
    link::ModbusLink link(line);
    test::NoSleepClock clock;
    fuzz::CheckingLog log;

    config::SaveConfigInput save;
    save.deviceConnected = true;
    save.typeCode = fuel ? link::kTypeDoze : link::kTypeVaza;
    save.deviceAddress = link.address();
    if (fuel)
        save.block = config::FuelConfig{};
    else
        save.block = config::ReaderConfig{};
    save.password = password();
    save.userString = "AZS-1";
    save.setClockAfter = options & 4;
    const auto saved = config::saveConfiguration(link, clock, log, save);
    ZR_FUZZ_CHECK(saved.blockSent || !saved.written);

    const auto unlocked =
        protection::unlock(link, clock, log, protection::UnlockKind::CardList, password());
    if (unlocked.mustRestore()) protection::restoreProtection(link, clock);

    checkCommand(protection::setProtection(link, clock, log,
                                         {1 + ((options >> 3) & 1), "12345678", "", 123456}));
    checkCommand(protection::removeProtection(link, clock, log, "12345678", "12345678"));
    checkCommand(protection::readRequestKey(link, log, 1));
    checkCommand(protection::removeWithResponseKey(link, log, 1, "0123456789ABCDEF0123456789ABCDEF"));
    const auto written =
        config::writeUserString(link, clock, log, save.typeCode, "AZS-2", password());
    ZR_FUZZ_CHECK(written.attempted || !written.written);
    return 0;
}
