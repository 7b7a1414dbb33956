// The Windows side of the platform layer, run under Wine by tools/windows-check.sh: what
// the program takes from the system (code page, lock, folders, user name) and how it
// names files with Cyrillic letters.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/app/PasswordFolder.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "core/platform/IniFile.h"
#include "core/platform/Paths.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/UserName.h"
#include "core/platform/WideText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;

TEST(Cp1251, AgreesWithTheSystemCodePageOnEveryByte) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // the one byte the code page leaves unassigned
        const char byte = static_cast<char>(b);
        wchar_t wide = 0;
        ASSERT_EQ(MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1), 1) << b;
        const std::string utf8 = narrow(std::wstring_view(&wide, 1));
        EXPECT_EQ(cp1251ToUtf8(std::string_view(&byte, 1)), utf8) << "byte " << b;
        EXPECT_EQ(utf8ToCp1251(utf8), std::string(1, byte)) << "byte " << b;
    }
}

// A mutex belongs to the thread that took it, so the second holder must be another
// thread (or program): the same thread would simply take it again.
class LockHolder {
  public:
    explicit LockHolder(const std::string& name) {
        thread_ = std::thread([this, name] {
            auto lock = SingleInstance::acquire(name, Millis{0});
            taken_.set_value(lock != nullptr);
            if (abandon_.get_future().get()) lock.release();  // ends still owning it
        });
    }
    bool taken() { return taken_.get_future().get(); }
    void end(bool abandon) {
        abandon_.set_value(abandon);
        thread_.join();
    }

  private:
    std::thread thread_;
    std::promise<bool> taken_;
    std::promise<bool> abandon_;
};

TEST(SingleInstance, ASecondHolderWaitsThenGivesUpUntilTheFirstLetsGo) {
    LockHolder first("ZrTestLockWin32");
    ASSERT_TRUE(first.taken());
    EXPECT_FALSE(SingleInstance::acquire("ZrTestLockWin32", Millis{150}));
    EXPECT_TRUE(SingleInstance::acquire("ZrOtherTestLockWin32", Millis{0}));  // names are separate
    first.end(false);
    EXPECT_TRUE(SingleInstance::acquire("ZrTestLockWin32", Millis{0}));
}

TEST(SingleInstance, ALockLeftByAHolderThatDiedIsTakenOver) {
    LockHolder crashed("ZrAbandonedTestLock");
    ASSERT_TRUE(crashed.taken());
    crashed.end(true);
    EXPECT_TRUE(SingleInstance::acquire("ZrAbandonedTestLock", Millis{500}));
}

TEST(Paths, SystemFoldersAndTheUserName) {
    const fs::path documents = documentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(fs::is_directory(documents)) << utf8Of(documents);
    const std::string name = userDisplayName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(isValidUtf8(name));
}

TEST(Paths, ProgramFolderIsBesideTheProgramOrInTheRoamingData) {
    test::TempDir root;
    const fs::path base = pathFromUtf8(root.path());
    test::ScopedEnv appData("APPDATA", root.path() + "/roaming");
    test::ScopedEnv::unset("ZRCONF_HOME");
    EXPECT_EQ(programFolderFor(base), base);  // writable: portable use
    EXPECT_EQ(programFolderFor(base / "no-such-folder"), base / "roaming" / "zrconf");
    EXPECT_TRUE(fs::is_directory(base / "roaming" / "zrconf"));
}

// Users' folders often carry Cyrillic names ("C:\Users\Иван\Documents"): text and paths
// must meet as UTF-8, never through the ANSI code page. (A plain string literal appended
// to a path goes through that code page too: names are built with pathFromUtf8.)
class CyrillicFolder : public ::testing::Test {
  protected:
    test::TempDir root;
    const std::string folderText = root.path() + "/Документы Ивана";
    const fs::path folder = pathFromUtf8(folderText);
};

TEST_F(CyrillicFolder, PathsAndTextRoundTrip) {
    const fs::path inner = folder / pathFromUtf8("Склад");
    createFolderPath(inner);
    EXPECT_TRUE(fs::is_directory(inner));
    EXPECT_EQ(utf8Of(inner), folderText + "\\Склад");
    EXPECT_EQ(inner.filename().wstring(), L"Склад");
    EXPECT_EQ(folder.wstring().substr(folder.wstring().size() - 5), L"Ивана");
}

TEST_F(CyrillicFolder, BrokenTextNamesAPathWithoutEndingTheProgram) {
    // A settings value cut in the middle of a letter, say.
    const std::string broken = folderText + "\\\xD0";
    EXPECT_NO_THROW(createFolderPath(pathFromUtf8(broken)));
    EXPECT_TRUE(fs::is_directory(pathFromUtf8(broken)));
    EXPECT_EQ(utf8Of(pathFromUtf8(broken)), folderText + "\\\xEF\xBF\xBD");  // U+FFFD
}

TEST_F(CyrillicFolder, PasswordFolderIsMadeInsideAndNamedAsUtf8) {
    createFolderPath(folder);
    const std::string made = app::preparePasswordFolder("", folder);
    EXPECT_EQ(made, folderText + "\\VURE\\PASS");
    EXPECT_TRUE(fs::is_directory(pathFromUtf8(made)));
    const std::string stored = folderText + "\\Пароли\\Смена 2";
    EXPECT_EQ(app::preparePasswordFolder(stored, folder), stored);
    EXPECT_TRUE(fs::is_directory(pathFromUtf8(stored)));
}

TEST_F(CyrillicFolder, SettingsFileSavesAndLoadsThere) {
    createFolderPath(folder);
    IniFile ini;
    ini.set("PATHPAROLE", "Path", "C:\\Пароли");
    std::string error;
    ASSERT_TRUE(ini.save(folder / "CR.ini", &error)) << error;
    EXPECT_EQ(IniFile::load(folder / "CR.ini").get("PATHPAROLE", "Path"), "C:\\Пароли");
}

TEST_F(CyrillicFolder, AtomicWriterReplacesAndRefusesWithReadableMessages) {
    createFolderPath(folder);
    const fs::path file = folder / pathFromUtf8("Список.csv");
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    std::string text;
    ASSERT_TRUE(readWholeFile(file, text));
    EXPECT_EQ(text, "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(file, "newer", &error));
    EXPECT_NE(error.find("Список.csv"), std::string::npos) << error;
    EXPECT_FALSE(canWriteFile(file));
    ASSERT_TRUE(readWholeFile(file, text));
    EXPECT_EQ(text, "new");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_FALSE(writeFileAtomically(folder, "x", &error));  // a folder is no file
    EXPECT_NE(error.find("Ивана"), std::string::npos) << error;
}

}  // namespace
}  // namespace zr::platform
