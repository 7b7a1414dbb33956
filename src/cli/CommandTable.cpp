#include "cli/CommandTable.h"

#include "cli/commands/LinkCommands.h"

namespace zr::cli {

const std::vector<CliCommand>& commandTable() {
    static const std::vector<CliCommand> table{
        {"ports", "", runPorts},
        {"identify", "", runIdentify},
        {"read", "REG COUNT", runRead},
        {"write", "REG HEXBYTES", runWrite},
    };
    return table;
}

}  // namespace zr::cli
