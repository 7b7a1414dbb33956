/*
 * Checks who may hold a named lock, how program and document folders are found, and the form of
 * the user's display name. The lock and path tests build a temporary folder and point environment
 * variables at it, so their results don't rest on the account's own folders. The environment
 * belongs to the whole process, so these tests must not run on parallel threads.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include "core/platform/Paths.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/UserName.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

TEST(SingleInstance, SecondHolderWaitsThenGivesUp) {
    test::TempDir home;
    test::ScopedEnv env("ZRCONF_HOME", std::filesystem::path(home.path()).string());
    // The lock lasts as long as the returned object, so it has to stay in a variable while the
    // others try.
    auto first = SingleInstance::acquire("ZrTestLock", Millis{0});
    ASSERT_TRUE(first);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SingleInstance::acquire("ZrTestLock", Millis{150}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis{150});
    EXPECT_TRUE(SingleInstance::acquire("OtherLock", Millis{0}));  // names are separate
    first.reset();
    EXPECT_TRUE(SingleInstance::acquire("ZrTestLock", Millis{0}));
}

TEST(Paths, ProgramFolderRule) {
    test::TempDir root;
    const auto exeDir = std::filesystem::path(root.path()) / "bin";
    const auto data = std::filesystem::path(root.path()) / "data";
    std::filesystem::create_directories(exeDir);
    {
        test::ScopedEnv home("ZRCONF_HOME", (std::filesystem::path(root.path()) / "home").string());
        EXPECT_EQ(programFolderFor(exeDir), std::filesystem::path(root.path()) / "home");
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(root.path()) / "home"));
    }
    // An override left in the environment would win over both rules tested below.
    unsetenv("ZRCONF_HOME");
    test::ScopedEnv xdg("XDG_DATA_HOME", data.string());
    EXPECT_EQ(programFolderFor(exeDir), exeDir);  // writable: portable use
    if (geteuid() != 0) {  // root writes everywhere, so only others can see the fallback
        chmod(exeDir.c_str(), 0555);
        EXPECT_EQ(programFolderFor(exeDir), data / "zrconf");
        EXPECT_TRUE(std::filesystem::is_directory(data / "zrconf"));
        chmod(exeDir.c_str(), 0755);
    }
    // A missing folder counts as not writable, which holds for root too.
    EXPECT_EQ(programFolderFor(std::filesystem::path(root.path()) / "no-such-folder"), data / "zrconf");
}

TEST(Paths, DocumentsFolderFollowsUserDirs) {
    test::TempDir home;
    test::ScopedEnv h("HOME", std::filesystem::path(home.path()).string());
    test::ScopedEnv c("XDG_CONFIG_HOME", (std::filesystem::path(home.path()) / "cfg").string());
    EXPECT_EQ(documentsFolder(), std::filesystem::path(home.path()) / "Documents");
    std::filesystem::create_directories(std::filesystem::path(home.path()) / "cfg");
    FILE* f = fopen((std::filesystem::path(home.path()) / "cfg" / "user-dirs.dirs").c_str(), "w");
    // $HOME inside the quotes has to be expanded, and the second call has to see a file that
    // wasn't there for the first.
    fputs("# user dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", f);
    fclose(f);
    EXPECT_EQ(documentsFolder(), std::filesystem::path(home.path()) / "Документы");
}

TEST(UserName, IsNeverLongerThanTheLimit) {
    // The account's full name or login; the test machine's account may have either.
    const std::string name = userDisplayName();
    EXPECT_LE(name.size(), 255u);
    EXPECT_FALSE(name.empty());
    // Unix accounts keep the full name in a comma-separated field, so a comma would mean that more
    // than the name was taken.
    EXPECT_EQ(name.find(','), std::string::npos);
}

}  // namespace
}  // namespace zr::platform
