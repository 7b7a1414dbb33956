#include "cli/CommandTable.h"

#include "cli/commands/LinkCommands.h"
#include "cli/commands/SessionCommands.h"

namespace zr::cli {

const std::vector<CliCommand>& commandTable() {
    static const std::vector<CliCommand> table{
        {"ports", "", runPorts},
        {"identify", "", runIdentify},
        {"read", "REG COUNT", runRead},
        {"write", "REG HEXBYTES", runWrite},
        {"watch", "[--seconds N]", runWatch},
        {"search", "--mode 0|1|2", runSearch},
    };
    return table;
}

}  // namespace zr::cli
