#pragma once

#include <string>

#include "core/platform/NetworkAddress.h"
#include "core/platform/NetworkPort.h"
#include "core/platform/SerialPort.h"

namespace zr::link {

// Why a port would not open, in the current language. The link restart of the window
// says only the permission case (once); the command line says every case.
std::string portOpenErrorText(platform::OpenError error, const std::string& path);

// "COM3 - open" style line logged in green when the port opens.
std::string portOpenedText(const std::string& path);

// A network port's connection dropped or came back: "Connection to rfc2217://...: lost".
std::string connectionChangeText(platform::ConnectionChange change, const std::string& name);

// A typed port name that cannot be a port: what is wrong, then (networkPortRule) what is
// allowed; portNameErrorText says both on one line.
std::string portNameProblemText(platform::AddressError error, const std::string& name);
std::string networkPortRule();
std::string portNameErrorText(platform::AddressError error, const std::string& name);

// Said when a search, a scan or a flash would need to change the line of a raw port.
std::string fixedLineText();

}  // namespace zr::link
