#pragma once

#include <filesystem>
#include <string>

namespace zr::app {

// The folder of the password record files at the start of a run. A stored folder is
// created with its missing parents and kept as typed. Without one, "VURE/PASS" in the
// user's documents folder is created and used; without a documents folder the result
// is empty (no password files are kept). Failures to create folders are not reported.
std::string preparePasswordFolder(const std::string& stored,
                                  const std::filesystem::path& documents);

}  // namespace zr::app
