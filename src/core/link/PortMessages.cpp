/*
 * Turns the results of opening a port, changes of a connection and faults in a typed port name
 * into sentences for the user. Nearly all of them go to tr2 as a Russian and an English text, so
 * both wordings stand side by side and have to be changed together. The functions keep no state
 * and build a new string on each call. Two of them are made from others: the text for a first
 * connection is the one for an opened port, and the full port name error is the problem followed
 * by the general rule.
 */
#include "core/link/PortMessages.h"

#include "core/app/Language.h"

namespace zr::link {

using app::tr2;
using platform::OpenError;

// There is no default label, so a compiler can point out an enumerator that has no case. Other
// leaves the switch and gets the general sentence at the end.
std::string portOpenErrorText(platform::OpenError error, const std::string& path) {
    switch (error) {
        case OpenError::None:
            // Success gives an empty string, without even the path, so a caller can tell from the
            // text alone that there is nothing to say.
            return {};
        case OpenError::PermissionDenied:
            return path +
                   tr2(": нет прав на порт. Добавьте пользователя в группу, которой принадлежит "
                       "устройство (обычно dialout), и войдите в систему заново",
                       ": permission denied. Add the user to the group that owns the device "
                       "(usually dialout) and log in again");
        case OpenError::NotFound:
            return path + tr2(": порт не найден", ": no such port");
        case OpenError::Busy:
            return path + tr2(": порт занят", ": port is busy");
        case OpenError::NotASerialPort:
            return path + tr2(": это не последовательный порт", ": not a serial port");
        case OpenError::BadAddress:
            return path + tr2(": это не сетевой адрес порта", ": not a network port address");
        case OpenError::Unreachable:
            return path +
                   tr2(": нет соединения (узел неизвестен или на этом порту никто не слушает)",
                       ": no connection (the host is unknown, or nothing listens on that port)");
        case OpenError::ServerClosed:
            return path +
                   tr2(": сервер закрыл соединение (порт занят другой программой?)",
                       ": the server closed the connection (is another program using the port?)");
        case OpenError::NoComPortControl:
            return path + tr2(": сервер не управляет портом по RFC 2217; для порта без управления "
                              "используйте tcp://",
                              ": the server does not take COM port control (RFC 2217); for a port "
                              "without it use tcp://");
        case OpenError::LineRefused:
            return path + tr2(": сервер не подтвердил скорость и формат линии",
                              ": the server did not confirm the line speed and format");
        case OpenError::Other:
            break;
    }
    // Reached by Other, and by a value that matches no case, so a failed open is never reported
    // with an empty text.
    return path + tr2(": порт не открывается", ": cannot open the port");
}

// Not passed through tr2: the line reads the same in both languages.
std::string portOpenedText(const std::string& path) {
    return path + " - open";
}

std::string connectionChangeText(platform::ConnectionChange change, const std::string& name) {
    if (change == platform::ConnectionChange::Lost)
        return tr2("Соединение с ", "Connection to ") + name +
               tr2(" потеряно, восстанавливаю...", " lost, reconnecting...");
    if (change == platform::ConnectionChange::Established) return portOpenedText(name);
    // Whatever is neither Lost nor Established ends here, so a new kind of change would be
    // reported as restored until it gets its own branch.
    return tr2("Соединение с ", "Connection to ") + name + tr2(" восстановлено", " restored");
}

std::string portNameProblemText(platform::AddressError error, const std::string& name) {
    using platform::AddressError;
    // Holds only the reason, with no name and no final period, because the return line puts both
    // around it.
    std::string what;
    switch (error) {
        case AddressError::Scheme:
            what =
                tr2("нужна схема rfc2217:// или tcp://", "the scheme must be rfc2217:// or tcp://");
            break;
        case AddressError::Host:
            what =
                tr2("неверное имя узла или IP-адрес", "the host name or IP address is not valid");
            break;
        case AddressError::Port:
            what = tr2("порт - число от 1 до 65535", "the port is a number from 1 to 65535");
            break;
        case AddressError::Baud:
            // The rates, like the formats in the next case, are written out in the text. A change
            // in what is accepted has to be repeated here in both languages.
            what = tr2("baud - 9600, 19200, 38400, 57600 или 115200",
                       "baud is 9600, 19200, 38400, 57600 or 115200");
            break;
        case AddressError::Format:
            what = tr2("format - 8N1, 8N2, 8O1 или 8E1", "format is 8N1, 8N2, 8O1 or 8E1");
            break;
        case AddressError::Query:
            what = tr2("после порта допустимо только ?baud=N&format=8N1, и только для tcp://",
                       "only ?baud=N&format=8N1 may follow the port, and only for tcp://");
            break;
    }
    return "\"" + name + "\": " + what + ".";
}

std::string networkPortRule() {
    return tr2(
        "Сетевой порт: rfc2217://узел:порт или tcp://узел:порт[?baud=N&format=8N1], "
        "узел - имя или IP-адрес ([IPv6] в скобках), порт 1..65535",
        "A network port is rfc2217://HOST:PORT or tcp://HOST:PORT[?baud=N&format=8N1], "
        "HOST a name or IP address ([IPv6] in brackets), PORT 1..65535");
}

// The problem text already ends with a period, so a single space is enough to join the rule, which
// itself has none at its end.
std::string portNameErrorText(platform::AddressError error, const std::string& name) {
    return portNameProblemText(error, name) + " " + networkPortRule();
}

std::string fixedLineText() {
    return tr2("скорость и формат сетевого порта tcp:// заданы на сервере",
               "the line settings of a raw network port are fixed at the server");
}

}  // namespace zr::link
