#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/platform/Paths.h"

namespace zr::test {

#ifdef _WIN32
// Windows has no mkdtemp: a random name under the user's temporary folder, made with a
// call that fails when the name is taken.
TempDir::TempDir() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = base / ("zr-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) {
            path_ = platform::utf8Of(folder.generic_wstring());
            return;
        }
    }
    throw std::runtime_error("cannot make a folder in " + platform::utf8Of(base));
}
#else
TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zr-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder from " + pattern);
    path_ = name.data();
}
#endif

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(platform::pathFromUtf8(path_), ignored);
}

}  // namespace zr::test
