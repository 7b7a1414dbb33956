/*
 * Makes a uniquely named folder with mkdtemp, which fills in the pattern's X's in place, and
 * removes the tree later, ignoring errors.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zr::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zr::test
