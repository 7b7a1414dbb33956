/*
 * Ties the command names of zrctl to the functions that run them, together with the argument text
 * for the help and a flag telling whether the command needs an answer from the device at --addr.
 * The table holds names of the first level only: sub-words such as read and write of config or
 * cards appear just in the argument text, and their one handler has to tell them apart. Nothing is
 * run or checked here; a row only supplies the function to call with a context and the arguments.
 */
#include "cli/CommandTable.h"

#include "cli/commands/CardCommands.h"
#include "cli/commands/ConfigCommands.h"
#include "cli/commands/DecodeCommands.h"
#include "cli/commands/ExportCommands.h"
#include "cli/commands/FleetCommands.h"
#include "cli/commands/FirmwareCommands.h"
#include "cli/commands/HelpCommands.h"
#include "cli/commands/IoTestCommands.h"
#include "cli/commands/LinkCommands.h"
#include "cli/commands/LogCommands.h"
#include "cli/commands/ScanCommands.h"
#include "cli/commands/ScriptCommands.h"
#include "cli/commands/ServiceCommands.h"
#include "cli/commands/SessionCommands.h"
#include "cli/commands/TagCommands.h"

namespace zr::cli {

// The table is a local static, built on the first call and kept until the program ends, so
// references and pointers to its rows stay valid while commands run. C++ makes that first build
// happen once even when threads call together.
const std::vector<CliCommand>& commandTable() {
    // A row without a fourth value gets answersAtAddress = true, so a new command that can do
    // without the device at --addr has to say false, as ports and decode do. Long argument texts
    // are adjacent literals that the compiler joins, so a part must end in a blank where the next
    // one starts a new word.
    static const std::vector<CliCommand> table{
        {"ports", "", runPorts, false},
        {"identify", "", runIdentify},
        {"read", "REG COUNT", runRead},
        {"write", "REG HEXBYTES", runWrite},
        {"config",
         "read | write [--raw HEX] [--set-clock] [--password-stdin] [--password-folder DIR] "
         "[field=value ...]",
         runConfig},
        {"clock", "set", runClock},
        {"protect",
         "level | set 1|2 [PASSWORD|-] | remove [PASSWORD|-] | request | reset RESPONSEKEY",
         runProtect},
        {"id", "read | write TEXT [--password-stdin] [--password-folder DIR]", runId},
        {"watch", "[--seconds N]", runWatch},
        {"search", "--mode 0|1|2", runSearch, false},
        {"scan",
         "[--addrs F0-F8,D0-D7] [--speeds 9600,19200] [--formats 8N1,8E1] [--margin MS] "
         "[--thorough] [--csv FILE]",
         runScan, false},
        {"flash", "FILE", runFlash},
        {"fw",
         "info FILE [--type N] [--serial N] | search [--seconds N] [--flash FILE [--type N]] | "
         "fetch [--store DIR] [--server HOST[:PORT]] | "
         "check [--store DIR] [--server HOST[:PORT]] [--yes|--no]",
         runFirmware, false},
        {"card-number", "[--format 0|1|2] [--fixed] TEXT", runCardNumber, false},
        {"cards",
         "read [--old] [--out FILE] | write FILE [--names|--no-names] [--card-format N] "
         "[--password-stdin] [--password-folder DIR] | convert IN OUT [--family reader|fuel|tag] "
         "[--card-format N]",
         runCards},
        {"log", "read [--out FILE] [--csv FILE] | erase [--password-stdin] [--password-folder DIR]",
         runLog},
        {"iotest", "[--yes]", runIoTest},
        {"help", "update [--host HOST]", runHelp, false},
        {"tag", "write N [--increment] [--auto] [--count K] [--seconds S] [--report-host HOST]",
         runTag},
        {"decode", "[--family reader|controller|none] LINE", runDecode, false},
        {"export",
         "--family reader|controller|tag [--config-raw HEX] [--cards FILE] [--level N] "
         "[--password P|-] [--password-folder DIR] [--id TEXT] [--names|--no-names] --out FILE",
         runExport, false},
        {"script", "run FILE [--dry-run] [--family reader|controller|none]", runScript, false},
        {"backup",
         "[--out DIR] [--addrs LIST | --scan [--addrs LIST] [--speeds LIST] [--formats LIST]] "
         "[--ports P1,P2,...] [--with-passwords] [--no-log] [--password-stdin] "
         "[--password-folder DIR]",
         runBackup},
        {"restore",
         "DIR [--dry-run] [--addrs LIST | --scan ...] [--ports P1,P2,...] [--password-stdin] "
         "[--password-folder DIR]",
         runRestore},
        {"provision",
         "PROFILE [--dry-run] [--addrs LIST | --scan ...] [--ports P1,P2,...] "
         "[--password-stdin] [--password-folder DIR]",
         runProvision},
        {"diff", "A B (each dev:PORT@ADDR, a backup folder or a command script)", runDiff, false},
    };
    return table;
}

}  // namespace zr::cli
