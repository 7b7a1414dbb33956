/*
 * Settles which password folder a run uses and tries to create it: a stored text is handed back
 * unchanged, otherwise a default path is built under the documents folder.
 */
#include "core/app/PasswordFolder.h"

#include "core/platform/Paths.h"

namespace zr::app {

std::string preparePasswordFolder(const std::string& stored,
                                  const std::filesystem::path& documents) {
    if (!stored.empty()) {
        platform::createFolderPath(platform::pathFromUtf8(stored));
        return stored;
    }
    if (documents.empty()) return {};
    const std::filesystem::path folder = documents / "VURE" / "PASS";
    platform::createFolderPath(folder);
    return platform::utf8Of(folder);
}

}  // namespace zr::app
