// The optional adapter library is taken from the program's folder (or the system's) only,
// whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/AdapterLibrary.h"
#include "core/platform/Paths.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;

class AdapterLibraryTest : public ::testing::Test {
  protected:
    const fs::path programFolder = executablePath().parent_path();
    const fs::path beside = programFolder / "VRUSB.dll";

    void place(const char* fake, const fs::path& where) {
        fs::copy_file(programFolder / fake, where, fs::copy_options::overwrite_existing);
    }
    // The counter lives inside the DLL, so it is read through the loaded module. GetModuleHandleW
    // adds no reference, which keeps this call from holding the library in memory; -1 means the
    // export was not found.
    static int closeCalls() {
        const HMODULE m = GetModuleHandleW(L"VRUSB.dll");
        const auto count = reinterpret_cast<int (*)()>(
            reinterpret_cast<void*>(GetProcAddress(m, "ZrFakeCloseCalls")));
        return count ? count() : -1;
    }
    // Runs after the test body's AdapterLibrary is destroyed, as Windows will not delete a DLL
    // still in use. A copy left here could be found by the next test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove(beside, ignored);
    }
};

TEST_F(AdapterLibraryTest, ACompleteLibraryBesideTheProgramIsLoadedAndClosesTheDevice) {
    place("zr_fake_adapter_complete.dll", beside);
    {
        // The inner scope destroys `library` before the module is looked up again below.
        AdapterLibrary library;
        library.load();
        ASSERT_TRUE(library.loaded());
        library.closeDevice();
        EXPECT_EQ(closeCalls(), 1);
    }
    EXPECT_EQ(GetModuleHandleW(L"VRUSB.dll"), nullptr);  // unloaded with the object
}

TEST_F(AdapterLibraryTest, AnIncompleteLibraryIsNotKept) {
    place("zr_fake_adapter_incomplete.dll", beside);
    AdapterLibrary library;
    library.load();
    EXPECT_FALSE(library.loaded());
    library.closeDevice();  // does nothing
    // `library` is still alive here, so its destructor cannot be what unloaded the module.
    EXPECT_EQ(GetModuleHandleW(L"VRUSB.dll"), nullptr);
}

TEST_F(AdapterLibraryTest, ALibraryInTheCurrentFolderIsNotLoaded) {
    test::TempDir documents;
    // The only copy this test makes is in the folder that becomes current, not beside the program.
    place("zr_fake_adapter_complete.dll", pathFromUtf8(documents.path()) / "VRUSB.dll");
    const fs::path previous = fs::current_path();
    fs::current_path(pathFromUtf8(documents.path()));
    AdapterLibrary library;
    library.load();
    // Restored before `documents` is destroyed, since Windows will not remove a process's current
    // folder.
    fs::current_path(previous);
    EXPECT_FALSE(library.loaded());
}

}  // namespace
}  // namespace zr::platform
