#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/net/HttpMessages.h"
#include "core/platform/HttpClient.h"

namespace zr::net {

// The user manual beside the program, and where the help server keeps it.
inline constexpr const char* kHelpFileName = "Help_RIDI_Duru_RUZE_Rade.chm";
inline constexpr const char* kHelpTempName = "Temp.chm";
inline constexpr const char* kHelpServerPath =
    "/public-docs/peripheral/conf/Help_RIDI_Duru_RUZE_Rade.chm";
inline constexpr const char* kHelpUserAgent = "ZRCP_ZRFP_Conf";

// What the help server's answer comes to. Only a 200 answer carries the file;
// its body goes to `store` piece by piece as it arrives.
class HelpAnswer {
  public:
    using Store = std::function<bool(std::string_view piece)>;
    explicit HelpAnswer(Store store) : store_(std::move(store)) {}

    // The body reader of the exchange: false ends the reading.
    bool take(int status, std::string_view piece);
    // The exchange ended: did the whole file arrive and was all of it stored? An empty
    // body is no help file.
    bool fileComplete(const platform::HttpResult& result) const;
    bool storeFailed() const { return storeFailed_; }
    std::uint64_t storedBytes() const { return stored_; }

  private:
    Store store_;
    bool storeFailed_ = false;
    std::uint64_t stored_ = 0;
};

enum class HelpUpdate {
    NotConfigured,  // no help server in the settings
    BadAddress,     // the setting is not a server address
    NoTempFile,     // the temporary file could not be made
    Failed,         // the exchange failed at a stage, or the file could not be stored
    NotFound,       // 404
    Refused,        // any other status
    Empty,          // a 200 answer without a body: the old file is kept
    Cancelled,      // given up because the program is ending
    Replaced,       // the new file is in place
    OldFileHeld,    // the old file could not be replaced (a viewer holds it)
    RenameFailed,
};

struct HelpUpdateOptions {
    NetTimeouts timeouts;
    const std::atomic<bool>* cancel = nullptr;
};

// Downloads the help file from the help server `host` ("host[:port]") into
// `folder`: first into "Temp.chm", which replaces the help file only once the whole
// file is in. Every failure keeps the old help file. Reports each outcome to `log`.
HelpUpdate updateHelpFile(const std::filesystem::path& folder, const std::string& host,
                          app::Log& log, const HelpUpdateOptions& options = {});

// The help file of a program folder.
std::filesystem::path helpFilePath(const std::filesystem::path& folder);

}  // namespace zr::net
