#pragma once

#include <string>

#include "core/platform/SerialPort.h"

namespace zr::link {

// Why a port would not open, in the current language. The link restart of the window
// says only the permission case (once); the command line says every case.
std::string portOpenErrorText(platform::OpenError error, const std::string& path);

// "COM3 - open" style line logged in green when the port opens.
std::string portOpenedText(const std::string& path);

}  // namespace zr::link
