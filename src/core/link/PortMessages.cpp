#include "core/link/PortMessages.h"

#include "core/app/Language.h"

namespace zr::link {

using app::tr2;

std::string portOpenErrorText(platform::OpenError error, const std::string& path) {
    switch (error) {
        case platform::OpenError::None: return {};
        case platform::OpenError::PermissionDenied:
            return path + tr2(": нет прав на порт. Добавьте пользователя в группу, которой принадлежит "
                              "устройство (обычно dialout), и войдите в систему заново",
                              ": permission denied. Add the user to the group that owns the device "
                              "(usually dialout) and log in again");
        case platform::OpenError::NotFound: return path + tr2(": порт не найден", ": no such port");
        case platform::OpenError::Busy: return path + tr2(": порт занят", ": port is busy");
        case platform::OpenError::NotASerialPort:
            return path + tr2(": это не последовательный порт", ": not a serial port");
        case platform::OpenError::Other: break;
    }
    return path + tr2(": порт не открывается", ": cannot open the port");
}

std::string portOpenedText(const std::string& path) { return path + " - open"; }

}  // namespace zr::link
