#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fleet/DeviceContents.h"

namespace zr::fleet {

// A profile: only what a service company sets on every device of a kind, by name. A
// text file (UTF-8, CR LF or LF), one "name=value" a line; blank lines and lines starting
// with "#" say nothing. The names:
//   the configuration fields as zrctl config read prints them (DevMode=3, CardFormat=2,
//   ModBusAddrCR=F0 ...), with the same values;
//   Family=controller|reader     the family it is for, when the fields do not tell;
//   UserString=TEXT              the identifier string (fuel controllers);
//   LevelDefence=0|1|2           the protection level, set with the password given;
//   WhithFamily=0|1              the card list is stored with names (where the device can);
//   CardList=FILE                a card list file to write, beside the profile or a path.
// A device keeps whatever the profile does not name: its address, speed and format too,
// unless ModBusAddrCR, ModBusSpeed or FormatModbus are named.
struct Profile {
    std::optional<BlockFamily> family;     // nullopt: any device with a configuration block
    std::vector<std::string> assignments;  // "DevMode=3", checked, in file order
    std::optional<std::string> identifier;
    std::optional<std::uint16_t> protectionLevel;
    std::optional<bool> surnameMode;
    std::optional<std::string> cardListFile;
};

// nullopt with `error` set (in the language of the run, naming the line) for a line that
// is not "name=value", a name that is no field, a value its field does not take, a name
// given twice, or fields of both families.
std::optional<Profile> readProfile(std::string_view text, std::string& error);

// Whether a profile fits a device of this type.
bool profileFits(const Profile& profile, std::uint8_t typeCode);

}  // namespace zr::fleet
