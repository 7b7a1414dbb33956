// The local image store: what counts as holding an image, the scan for the newest one,
// and the files the download writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/Language.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateStore.h"
#include "core/link/Crc32.h"
#include "core/platform/Clock.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace zr::firmware {
namespace {

const link::Bytes kImage{9, 8, 7, 6, 5, 4, 3};

// Length and CRC come from the bytes passed in, so passing an image other than the stored one
// describes a mismatch.
QueryAnswer answerFor(const std::string& name, const link::Bytes& image = kImage) {
    return {1, name, static_cast<std::uint32_t>(image.size()), link::crc32NoFinal(image),
            1600000000};
}

// Writes the bytes as they are, past the name check and file format of `UpdateStore::write`. The
// temporary stream closes at the end of the statement, so the file is complete when this returns.
void put(const std::filesystem::path& file, const link::Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(UpdateStore, AWrittenImageIsHeldAndPassesParseImage) {
    app::setLanguage(app::Language::English);
    test::TempDir dir;
    // The test does not create the `firmware` subdirectory itself; writing into the store has to
    // work all the same.
    const UpdateStore store(std::filesystem::path(dir.path()) / "firmware");
    ASSERT_TRUE(store.write("DOZE-01.30", 1600000000, kImage));
    EXPECT_TRUE(store.holds(answerFor("DOZE-01.30")));

    std::ifstream in(*store.fileOf("DOZE-01.30"), std::ios::binary);
    const link::Bytes file{std::istreambuf_iterator<char>(in), {}};
    test::CaptureLog log;
    const ImageCheck check = parseImage(file, {53, 0}, log);
    ASSERT_TRUE(check.accepted);
    EXPECT_EQ(check.image->payload, kImage);
    EXPECT_EQ(check.versionField, "DOZE-01.30");
    // The image time in local time is the compile date.
    ASSERT_TRUE(check.image->compileTime);
    // The expected date is computed with the machine's own time zone, because a fixed text would
    // hold in one zone only.
    const std::tm local = platform::localTime(std::chrono::system_clock::from_time_t(1600000000));
    EXPECT_EQ(check.image->compileTime, compileTimeOf(local));
    EXPECT_EQ(log.count("Firmware compile time decode error"), 0);
}

TEST(UpdateStore, AFileWithTheRightLengthButAnotherCrcIsNotHeld) {
    test::TempDir dir;
    const UpdateStore store(dir.path());
    link::Bytes other = kImage;
    // The length stays the same, so only reading the file and computing its CRC can reveal the
    // difference.
    other[3] ^= 0xFF;
    ASSERT_TRUE(store.write("DOZE-01.30", 1600000000, other));
    EXPECT_FALSE(store.holds(answerFor("DOZE-01.30")));
    // Here the answer describes 6 bytes while the stored payload has 7.
    EXPECT_FALSE(
        store.holds(answerFor("DOZE-01.30", link::Bytes(kImage.begin(), kImage.end() - 1))));
    EXPECT_FALSE(store.holds(answerFor("DOZE-01.29")));  // no such file
}

TEST(UpdateStore, CorruptStoreFilesAreNotHeld) {
    test::TempDir dir;
    const UpdateStore store(dir.path());
    // In turn: an empty file; 7 bytes, one too few for the fixed fields; a version length of
    // 0xFFFF in a 9-byte file; and a 1-byte version text followed by only two bytes. `holds` must
    // answer no to each without reading past the end.
    for (const link::Bytes& bytes :
         {link::Bytes{}, link::Bytes(7, 0), link::Bytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1},
          link::Bytes{0, 0, 0, 0, 0, 0, 1, 0, 'x', 0xFF, 0xFF}}) {
        put(*store.fileOf("DOZE-01.30"), bytes);
        EXPECT_FALSE(store.holds(answerFor("DOZE-01.30"))) << bytes.size();
    }
}

TEST(UpdateStore, TheNewestImageOfATypeWinsByMajorThenMinor) {
    test::TempDir dir;
    const UpdateStore store(dir.path());
    // Minor numbers compare as numbers: 4 is below 31, although as text "01.4" would sort after
    // "01.31". DUZI-09.99 is higher than both but belongs to another type.
    for (const char* name : {"DOZE-01.29", "DOZE-01.31", "DOZE-01.4", "DUZI-09.99", "VAZA-3.00"})
        ASSERT_TRUE(store.write(name, 0, kImage));
    // This file and the next carry higher versions than the real images, so either one would win
    // if the scan counted it.
    put(std::filesystem::path(dir.path()) / "DOZE-07.00.txt", kImage);    // not an image file
    put(std::filesystem::path(dir.path()) / "DOZE-08.00x.eraw", kImage);  // not an image name
    const auto found = store.newest("DOZE-");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "DOZE-01.31");
    EXPECT_EQ(found->version, (ImageVersion{1, 31}));
    EXPECT_EQ(store.newest("VAZA-")->name, "VAZA-3.00");
    EXPECT_FALSE(store.newest("VIVO-"));
    // A store directory that does not exist gives no image instead of an exception.
    EXPECT_FALSE(UpdateStore(std::filesystem::path(dir.path()) / "missing").newest("DOZE-"));
}

TEST(UpdateStore, NamesThatAreNotImageNamesNameNoFile) {
    test::TempDir dir;
    const UpdateStore store(dir.path());
    EXPECT_FALSE(store.fileOf("../x"));
    EXPECT_FALSE(store.write("DOZE-01.30/..", 0, kImage));
    // A refused write must leave nothing behind, not even an empty file or a directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace zr::firmware
