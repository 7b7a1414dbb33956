// "manifest.json" of a backup folder, as restore, provision and diff read it before they
// trust any file of the folder. Whatever the file holds: every problem is told in valid
// UTF-8, every file it lets through is a plain name inside the folder with a check sum of
// 64 hexadecimal digits, and a manifest read is written back to one that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/Language.h"
#include "core/fleet/BackupManifest.h"
#include "support/FuzzCheck.h"

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::setLanguage(size % 2 ? app::Language::Russian : app::Language::English);
    std::string error;
    const auto manifest = fleet::readManifest(text, error);
    if (!manifest) {
        ZR_FUZZ_CHECK(!error.empty());
        ZR_FUZZ_CHECK_TEXT(error);
        return 0;
    }
    for (const auto& f : manifest->files) {
        ZR_FUZZ_CHECK(fleet::isPlainFileName(f.name));
        ZR_FUZZ_CHECK(f.sha256.size() == 64);
        ZR_FUZZ_CHECK(f.sha256.find_first_not_of("0123456789abcdef") == std::string::npos);
        ZR_FUZZ_CHECK(manifest->file(f.name) != nullptr);
    }
    const std::string written = fleet::writeManifest(*manifest);
    ZR_FUZZ_CHECK_TEXT(written);
    std::string again;
    const auto reread = fleet::readManifest(written, again);
    ZR_FUZZ_CHECK(reread.has_value());
    ZR_FUZZ_CHECK(reread->files == manifest->files && reread->missing == manifest->missing &&
                  reread->complete == manifest->complete);
    ZR_FUZZ_CHECK(fleet::writeManifest(*reread) == written);
    return 0;
}
