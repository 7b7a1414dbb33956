/*
 * Tests the caller's flag without probing the link, logs an error when it is false and returns it.
 */
#include "core/config/ConnectionGuard.h"

#include "core/app/Language.h"

namespace zr::config {

bool requireConnected(bool deviceConnected, app::Log& log) {
    if (!deviceConnected)
        log.error(app::tr2("Считыватель не подключен", "Reader is not connected"));
    return deviceConnected;
}

}  // namespace zr::config
