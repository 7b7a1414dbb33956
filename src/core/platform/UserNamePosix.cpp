/*
 * Looks up the password database entry of the process's real user id and reduces it to one display
 * name.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "core/platform/UserName.h"

namespace zr::platform {

std::string userDisplayName() {
    // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // The GECOS field reads "Full Name,room,work phone,home phone,other".
    std::string name = found->pw_gecos ? found->pw_gecos : "";
    // Without a comma find gives npos, so the whole field is kept.
    name = name.substr(0, name.find(','));
    if (name.empty() && found->pw_name) name = found->pw_name;
    return name.substr(0, 255);
}

}  // namespace zr::platform
