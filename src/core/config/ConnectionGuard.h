#pragma once

#include "core/app/Log.h"

namespace zr::config {

// The writes that need a connected device check first and do nothing without one:
// "Считыватель не подключен" in red.
bool requireConnected(bool deviceConnected, app::Log& log);

}  // namespace zr::config
