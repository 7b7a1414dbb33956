#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/app/Settings.h"
#include "core/firmware/UpdateMessages.h"
#include "core/firmware/UpdateStore.h"
#include "core/platform/TcpClient.h"

namespace zr::firmware {

// Where the update server is: the "[SERVERS]" settings. Without a host name or an
// address the client stays quiet and only the local store is used.
struct UpdateServer {
    std::string host;
    std::string fallbackAddress;
    int port = kUpdatePort;
    // The wait for the connection and for each piece of an answer.
    std::chrono::milliseconds timeout{30000};

    bool configured() const { return !host.empty() || !fallbackAddress.empty(); }
};
UpdateServer updateServerFrom(const app::ServerSettings& settings);

// One conversation with the update server. Everything it hands on has been checked:
// an answer's image name is a safe image name and its length within the largest payload
// an image may have, before anything is allocated for it or a file is named after it.
class UpdateConnection {
  public:
    explicit UpdateConnection(UpdateServer server) : server_(std::move(server)) {}

    bool open();
    std::optional<QueryAnswer> query(const std::string& name, std::uint32_t id);
    std::optional<link::Bytes> download(const QueryAnswer& answer);
    void close() { tcp_.close(); }
    // From another thread: ends a wait in progress and every later step.
    void cancel() { tcp_.cancel(); }

  private:
    UpdateServer server_;
    platform::TcpClient tcp_;
};

// The store refresh for one family base name ("VAZA-1.0"): the newest image of the
// server is downloaded unless the store holds it already. Logs nothing.
enum class RefreshOutcome { Failed, Current, Downloaded };
RefreshOutcome refreshFamily(UpdateConnection& connection, const UpdateStore& store,
                             std::string_view baseName);

// The families whose newest images the store keeps.
inline constexpr std::string_view kFamilyBaseNames[] = {"VAZA-1.0", "ZOVA-1.0", "VIVO-1.0",
                                                        "DOZE-1.0", "DUZI-1.0"};

// The device a check is for: its version text as the panel shows it, its serial number
// and firmware version (major x 100 + minor).
struct DeviceCheckInput {
    std::string versionText;
    std::uint32_t serial = 0;
    int firmwareVersion = 0;
};

// Compares the device with the newest image of its family on the server (fetching it
// into the store when needed) or, when the server cannot be used or `connection` is
// null, in the store. Returns the image name to offer when the device is older.
std::optional<std::string> checkDevice(UpdateConnection* connection, const UpdateStore& store,
                                       const DeviceCheckInput& device, app::Log& log);

}  // namespace zr::firmware
