#pragma once

#include <chrono>
#include <string>

#include "core/platform/HttpClient.h"

namespace zr::net {

// How long the server services wait: for the connection, and for each next byte.
struct NetTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds idle{30000};
};

// "Ошибка 7 при установлении соединения" / "Error 7 while establishing the connection":
// the HTTP library's code and the stage that failed.
std::string httpFailureText(platform::HttpStage stage, int errorCode);

// "Неверный адрес сервера - %s" / "Invalid server address - %s".
std::string badAddressText(const std::string& address);

}  // namespace zr::net
