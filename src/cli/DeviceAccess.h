#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "core/fleet/DeviceReading.h"
#include "core/link/DeviceType.h"
#include "core/link/Features.h"
#include "core/protection/Protection.h"

namespace zr::cli {

// Opens the port and identifies the device as the link restart does (5 attempts), then
// reads its serial number and version, so that the family and its features are known.
// Logs why and returns nullopt when no device is identified.
using IdentifiedDevice = fleet::IdentifiedDevice;
std::optional<IdentifiedDevice> identifyDevice(CliContext& context);

// Passwords are secrets: they never go to the log, and they need not appear on the
// command line. A password argument "-" is read from the first line of standard input;
// a missing one comes from the environment variable ZRCTL_PASSWORD.
inline constexpr const char* kPasswordVariable = "ZRCTL_PASSWORD";
inline constexpr const char* kPasswordFolderVariable = "ZRCTL_PASSWORD_FOLDER";
std::string passwordFrom(const std::optional<std::string>& argument);

// Options that commands writing to a protected device share:
//   --password-stdin        the password is the first line of standard input
//   --password-folder DIR   the folder of password record files (else ZRCTL_PASSWORD_FOLDER)
struct PasswordOptions {
    bool fromStdin = false;
    std::string folder;
};
// Takes the options it knows out of `args`; false with `error` set on a bad one.
bool takePasswordOptions(std::vector<std::string>& args, PasswordOptions& options,
                         std::string& error);
// What the Protection page would hold: the password as typed in the field, which is also
// the current password when it has 8 characters.
protection::PasswordContext passwordContext(const IdentifiedDevice& device,
                                          const PasswordOptions& options);

}  // namespace zr::cli
