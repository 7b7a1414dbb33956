// Where an installed program keeps its files.
#include <gtest/gtest.h>

#include "core/platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

#ifndef _WIN32
TEST(Paths, ProgramsBelowUsrKeepTheirFilesInTheUsersFolder) {
    // Run as root, /usr/bin is writable: the rule must not rest on that.
    test::TempDir data;
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path());
    test::ScopedEnv::unset("ZRCONF_HOME");
    const std::filesystem::path own = std::filesystem::path(data.path()) / "zrconf";
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/usr"})
        EXPECT_EQ(programFolderFor(folder), own) << folder;
    const std::filesystem::path unpacked = std::filesystem::path(data.path()) / "usrbin";
    std::filesystem::create_directories(unpacked);
    EXPECT_EQ(programFolderFor(unpacked), unpacked);  // a portable copy elsewhere
}
#endif

}  // namespace
}  // namespace zr::platform
