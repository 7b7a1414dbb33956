/*
 * Builds the bilingual error texts for failed requests and refused addresses, joining a fixed
 * phrase to the code, stage or address it is given.
 */
#include "core/net/HttpMessages.h"

#include "core/app/Language.h"

namespace zr::net {

using app::tr2;

namespace {
// Each text begins with a space because httpFailureText joins it straight to the number.
const char* stageSuffix(platform::HttpStage stage) {
    switch (stage) {
        case platform::HttpStage::OpenSession:
            return tr2(" при открытии соединения", " while opening the connection");
        case platform::HttpStage::Connect:
            return tr2(" при установлении соединения", " while establishing the connection");
        case platform::HttpStage::OpenRequest:
            return tr2(" при создании запроса", " while creating the request");
        case platform::HttpStage::SendRequest:
            return tr2(" при отправке данных", " while sending data");
        case platform::HttpStage::ReadAnswer:
            return tr2(" при получении ответа", " while receiving the response");
    }
    // A stage that matches none of the cases adds nothing, so the message ends after the code, as
    // in "Error 7".
    return "";
}
}  // namespace

std::string httpFailureText(platform::HttpStage stage, int errorCode) {
    return tr2("Ошибка ", "Error ") + std::to_string(errorCode) + stageSuffix(stage);
}

std::string badAddressText(const std::string& address) {
    return tr2("Неверный адрес сервера - ", "Invalid server address - ") + address;
}

}  // namespace zr::net
