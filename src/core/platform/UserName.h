#pragma once

#include <string>

namespace zr::platform {

// The display name of the logged-on user (at most 255 bytes): the full name from the
// account when it has one, else the login name; empty when neither can be had.
std::string userDisplayName();

}  // namespace zr::platform
