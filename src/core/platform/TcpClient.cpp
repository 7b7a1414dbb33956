/*
 * Opens a connection by trying the host name first and the numeric address second, each with the
 * full time-out, after closing whatever was open.
 */
#include "core/platform/TcpClient.h"

namespace zr::platform {

bool TcpClient::connect(const std::string& host, const std::string& fallbackAddress, int port,
                        std::chrono::milliseconds timeout) {
    close();
    if (!socketsReady() || port <= 0 || port > 65535) return false;
    if (!host.empty() && connectTo(host, port, timeout, false)) return true;
    return !fallbackAddress.empty() && connectTo(fallbackAddress, port, timeout, true);
}

}  // namespace zr::platform
