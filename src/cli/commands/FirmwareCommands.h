#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateClient.h"
#include "core/session/SessionEvents.h"

namespace zr::session {
class DeviceSession;
}

namespace zr::cli {

// fw info FILE [--type N] [--serial N]   checks an image as for a connected device of that
//                                        type code (default 52) and serial number (default 0)
// fw search [--seconds N] [--flash FILE [--type N]]
//                                        the search for a device stuck in its loader
// fw fetch [--store DIR] [--server HOST[:PORT]]   one refresh of the image store
// fw check [--store DIR] [--server HOST[:PORT]] [--yes|--no]
//                                        compares the device with the newest image
int runFirmware(CliContext& context, const std::vector<std::string>& args);

// flash FILE: identifies the device, checks the image for it and flashes it.
int runFlash(CliContext& context, const std::vector<std::string>& args);

// ---- Shared by the firmware commands ----

// Log lines to standard error; flashing's progress too, as a percentage that rewrites
// its own line, when standard error is a terminal.
class FlashEvents final : public session::SessionEvents {
  public:
    explicit FlashEvents(app::Log& log);
    void write(const std::string& text, int colour) override { log_.write(text, colour); }
    void progressStart(int maximum) override;
    void progressStep(int position) override;
    void progressEnd() override;

  private:
    app::Log& log_;
    bool terminal_;
    int maximum_ = 0;
};

// Opens the session's port and identifies the device as the link restart does; logs why
// not and returns false when no device is identified.
bool identifiedSession(CliContext& context, session::DeviceSession& session);

// Reads and checks an image file for `target`; logs why not and returns nullopt when it
// is missing, unreadable or refused.
std::optional<firmware::SelectedImage> imageFor(CliContext& context, const std::string& path,
                                                const firmware::ImageTarget& target);
// Flashes through an open, identified session; prints version=TEXT when the new firmware
// answered. Exit code 0 only then.
int flashWith(session::DeviceSession& session, const firmware::SelectedImage& image);

int runSearchLoader(CliContext& context, std::vector<std::string> args);
int runFetch(CliContext& context, std::vector<std::string> args);
int runCheck(CliContext& context, std::vector<std::string> args);

// Decimal digits only (no sign, no blanks) for a number within min..max; nullopt otherwise.
std::optional<std::int64_t> decimalIn(const std::string& text, std::int64_t min, std::int64_t max);
// Takes "--name VALUE" out of `args`; false (usage) when the value is missing.
bool takeOption(std::vector<std::string>& args, const std::string& name,
                std::optional<std::string>& value);
// --store DIR and --server HOST[:PORT], else the "[SERVERS]" settings of the program
// folder's "CR.ini" and its "firmware" folder. False on a bad --server.
bool takeUpdateOptions(std::vector<std::string>& args, firmware::UpdateServer& server,
                       std::filesystem::path& store);

}  // namespace zr::cli
