// zrctl.exe tells Windows its version, as the file's properties show it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/Paths.h"
#include "core/platform/WideText.h"
#include "zr/Version.h"

namespace zr::platform {
namespace {

TEST(VersionResource, ZrctlCarriesTheProgramVersion) {
    // Built on Linux, the path is a POSIX one; Wine reaches it through drive Z:.
    const std::wstring file = pathFromUtf8(ZR_ZRCTL_EXE).make_preferred().wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    ASSERT_GT(size, 0u) << ZR_ZRCTL_EXE;
    std::vector<std::byte> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), kVersionMajor);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), kVersionMinor);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), kVersionPatch);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), kVersionBuild);

    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(narrow(text), kVersionText);
}

}  // namespace
}  // namespace zr::platform
