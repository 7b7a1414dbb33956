#pragma once

#include <string>
#include <vector>

#include "core/config/DeviceConfig.h"

namespace zr::config {

// One field of the configuration block that two blocks hold differently.
struct ConfigFieldDifference {
    std::string control;  // the control of the settings page that shows it: "edCoeff_I_L"
    std::string caption;  // its name as the page shows it, in the language of the run
    // The field's value in each block as the page shows it ("19200", "Decimal (DEC)",
    // "yes"), in the language of the run; a value the page would show alike in both is
    // given in full ("1.00000012"). Empty for a field the other family's block lacks.
    std::string meantValue;
    std::string readValue;

    bool operator==(const ConfigFieldDifference&) const = default;
};

// The fields that `read` (what the device holds) has otherwise than `meant` (what was
// written), in register order. Fields are compared as typed: a float by its bits, a bit
// of the other family's block as set, so that whatever the device did not keep is named.
// Blocks of two families differ in every field of `meant`.
std::vector<ConfigFieldDifference> differingFields(const DeviceConfig& meant,
                                                   const DeviceConfig& read);

// The log lines that name the fields a device did not take, in red: "Конфигурация - не
// принято прибором: ..." / "Configuration: not taken by the device: ...", the names
// separated by "; ", each line at most `maxCharacters` characters so that no name is cut
// where the log shortens its lines.
std::vector<std::string> notTakenLines(const std::vector<ConfigFieldDifference>& fields,
                                       std::size_t maxCharacters = 127);

}  // namespace zr::config
