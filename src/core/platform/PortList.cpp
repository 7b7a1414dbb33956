/*
 * Puts port names in order, sorting first because std::unique drops only neighbouring repeats.
 */
#include "core/platform/PortList.h"

#include <algorithm>

namespace zr::platform {

void sortPortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace zr::platform
